#include "app/app.h"

#include <cstdio>

namespace sf::app {

int run(int, char**) {
  std::fprintf(stderr, "springfling: not built yet\n");
  return 1;
}

}  // namespace sf::app
