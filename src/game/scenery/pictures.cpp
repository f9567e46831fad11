// The stars: one large five-pointed star (drawn in assets/ui/), and a night
// sky's worth of small ones on a clear ground.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/content.h"
#include "game/common/pictures.h"
#include "game/scenery/register.h"

namespace sf::game {

void registerSceneryPictures() {
  addUiIcon("star");
  // One star per cell of a 10 x 6 grid, placed and sized by a fixed hash of
  // the cell, so the picture is the same on every run; a stretched sprite
  // keeps them apart.
  pictures().add("starfield", [] {
    return paintPicture(256, [](float u, float v) {
      constexpr int kCols = 10, kRows = 6;
      const float cu = (u + 1) * 0.5f * kCols, cv = (v + 1) * 0.5f * kRows;
      const int cx = std::clamp(static_cast<int>(cu), 0, kCols - 1);
      const int cy = std::clamp(static_cast<int>(cv), 0, kRows - 1);
      std::uint32_t h = static_cast<std::uint32_t>(cx * 73856093) ^ static_cast<std::uint32_t>(cy * 19349663);
      auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return static_cast<float>((h >> 8) & 0xFFFFu) / 65535.0f;
      };
      next();
      const float px = 0.2f + 0.6f * next(), py = 0.2f + 0.6f * next();
      const float radius = 0.04f + 0.07f * next();  // in cells
      // Distance in cells, with the cell's stretch undone so stars stay round.
      const float du = (cu - static_cast<float>(cx) - px) * (2.0f / kCols);
      const float dv = (cv - static_cast<float>(cy) - py) * (2.0f / kRows);
      const float d = std::sqrt(du * du + dv * dv) / (radius * 2.0f / kCols);
      if (d >= 2.0f) return PaintColor{1, 1, 1, 0};
      if (d < 1.0f) return PaintColor{1, 1, 1, 1};
      const float glow = 1.0f - (d - 1.0f);
      return PaintColor{1, 1, 1, 0.4f * glow * glow};
    });
  });
}

}  // namespace sf::game
