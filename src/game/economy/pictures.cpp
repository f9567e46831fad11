// Money and the upgrades on the shop's buttons: the gold coin, and white
// icons for the spring pen, the elastic force and the earnings while away.

#include <cmath>

#include "engine/core/content.h"
#include "game/economy/register.h"

namespace sf::game {

void registerEconomyPictures() {
  pictures().add("coin", [] {
    return paintPicture(64, [](float u, float v) {
      float r2 = u * u + v * v;
      if (r2 >= 0.97f) return PaintColor{0, 0, 0, 0};
      if (r2 > 0.72f) return PaintColor{0.85f, 0.55f, 0.08f, 1};  // rim
      float light = 0.15f * (v - u);                               // top-left light
      bool mark = std::fabs(u) < 0.12f && std::fabs(v) < 0.45f;
      if (mark) return PaintColor{0.9f, 0.6f, 0.1f, 1};
      return PaintColor{1.0f, 0.80f + light, 0.22f + light, 1};
    });
  });
  pictures().add("spring", [] {  // a coil standing on a foot: the spring pen
    return paintPicture(64, [](float u, float v) {
      bool foot = v < -0.72f && v > -0.9f && std::fabs(u) < 0.6f;
      bool cap = v > 0.72f && v < 0.9f && std::fabs(u) < 0.45f;
      // Five slanted turns between the foot and the cap.
      float t = (v + 0.72f) / 1.44f * 5.0f;
      float turn = t - std::floor(t);
      float wire = (turn < 0.5f ? turn * 2.0f : 2.0f - turn * 2.0f) * 1.1f - 0.55f;
      bool coil = v >= -0.72f && v <= 0.72f && std::fabs(u - wire) < 0.13f;
      return whiteWhere(foot || cap || coil);
    });
  });
  pictures().add("elastic", [] {  // a catapult fork with its band: the elastic force
    return paintPicture(64, [](float u, float v) {
      bool handle = std::fabs(u) < 0.12f && v < -0.05f && v > -0.92f;
      bool leftArm = v >= -0.05f && v < 0.8f && std::fabs(u + 0.12f + v * 0.55f) < 0.12f;
      bool rightArm = v >= -0.05f && v < 0.8f && std::fabs(u - 0.12f - v * 0.55f) < 0.12f;
      float band = 0.55f - 0.5f * (1.0f - u * u / 0.36f);
      bool elastic = std::fabs(u) < 0.6f && std::fabs(v - band) < 0.06f;
      return whiteWhere(handle || leftArm || rightArm || elastic);
    });
  });
  pictures().add("clock", [] {  // a clock face: the earnings while away
    return paintPicture(64, [](float u, float v) {
      float r = std::sqrt(u * u + v * v);
      bool ring = r > 0.78f && r < 0.95f;
      bool hour = std::fabs(u) < 0.08f && v > -0.05f && v < 0.5f;
      bool minute = std::fabs(v) < 0.08f && u > -0.05f && u < 0.62f;
      return whiteWhere(ring || hour || minute || r < 0.1f);
    });
  });
}

}  // namespace sf::game
