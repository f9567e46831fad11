// The UI shapes every screen uses: panels, buttons and round marks, all
// white so that an Image's colour tints them.

#include "engine/core/content.h"
#include "game/common/pictures.h"

namespace sf::game {

void registerCommonPictures() {
  pictures().add("circle", [] {
    return paintPicture(64, [](float u, float v) { return whiteWhere(u * u + v * v < 0.96f); });
  });
  pictures().add("panel", [] {
    return paintPicture(64, [](float u, float v) { return whiteWhere(roundedBoxDistance(u, v, 1.0f, 0.45f) < 0); }, 24);
  });
  pictures().add("button", [] {
    return paintPicture(64, [](float u, float v) {
      if (roundedBoxDistance(u, v, 1.0f, 0.5f) >= 0) return PaintColor{1, 1, 1, 0};
      // A lower lip a little darker gives the button some depth.
      float shade = roundedBoxDistance(u, v + 0.14f, 1.0f, 0.5f) < 0 && v > -0.7f ? 1.0f : 0.78f;
      return PaintColor{shade, shade, shade, 1};
    }, 24);
  });
}

}  // namespace sf::game
