#include "app/window.h"

#include <cstdio>

#include "app/headless.h"

namespace sf::cli {

int runWindow(const Options& options, const std::vector<ScriptCommand>& script) {
  std::fprintf(stderr, "springfling: this build has no window front end yet; running headless\n");
  Options o = options;
  o.headless = true;
  return runHeadless(o, script);
}

int runAutoplay(const Options&) {
  std::fprintf(stderr, "springfling: the auto-play bot is not built yet\n");
  return 1;
}

}  // namespace sf::cli
