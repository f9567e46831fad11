// The timing meter's pointer and the screens' arrows: one arrow pointing up.

#include <cmath>

#include "engine/core/content.h"
#include "game/screens/register.h"

namespace sf::game {

void registerScreensPictures() {
  pictures().add("arrow", [] {
    return paintPicture(64, [](float u, float v) {
      bool head = v > 0.1f && std::fabs(u) < (0.9f - v) * 1.0f;
      bool shaft = v <= 0.1f && v > -0.9f && std::fabs(u) < 0.22f;
      return whiteWhere(head || shaft);
    });
  });
  pictures().alias("pointer", "arrow");
}

}  // namespace sf::game
