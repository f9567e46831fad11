// The UI shapes every screen uses: panels, buttons (at rest and pressed) and
// round marks, white and grey so that an Image's colour tints them in one
// palette; and the file name of each folder's icons.

#include "engine/core/content.h"
#include "game/common/pictures.h"

namespace sf::game {

namespace {

// A button seen from the front and a little above: a dark rim, a face, and
// below the face a lip in a deeper shade of its colour. Pressed, the face
// sinks onto the lip and darkens a little.
Picture buttonPicture(bool pressed) {
  return paintPicture(
      64,
      [pressed](float u, float v) {
        const float outer = roundedBoxDistance(u, v, 1.0f, 0.5f);
        if (outer >= 0) return PaintColor{1, 1, 1, 0};
        if (outer > -0.08f) return PaintColor{0.42f, 0.42f, 0.42f, 1};  // rim
        const float lift = pressed ? 0.0f : 0.14f;
        const float face = roundedBoxDistance(u, v - lift, 0.92f, 0.44f);
        if (face >= 0) return PaintColor{0.66f, 0.66f, 0.66f, 1};  // lip
        const float shade = pressed ? 0.86f : 1.0f;
        return PaintColor{shade, shade, shade, 1};
      },
      24);
}

}  // namespace

void registerCommonPictures() {
  pictures().add("circle",
                 [] { return paintPicture(64, [](float u, float v) { return whiteWhere(u * u + v * v < 0.96f); }); });
  // A panel: a face with a band of its colour a shade deeper round the edge.
  pictures().add("panel", [] {
    return paintPicture(
        64,
        [](float u, float v) {
          const float d = roundedBoxDistance(u, v, 1.0f, 0.45f);
          if (d >= 0) return PaintColor{1, 1, 1, 0};
          const float shade = d > -0.12f ? 0.8f : 1.0f;
          return PaintColor{shade, shade, shade, 1};
        },
        24);
  });
  pictures().add("button", [] { return buttonPicture(false); });
  // What a pressed button shows (the renderer's convention: NAME_pressed).
  pictures().add("button_pressed", [] { return buttonPicture(true); });
}

void addUiIcon(const std::string& name) { pictures().addFile(name, "ui/" + name + ".png"); }

}  // namespace sf::game
