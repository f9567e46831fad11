// The icons of the sound switch (a speaker with waves, or crossed out) and
// of the vibration switch (a phone with shake lines, or struck through).

#include <cmath>

#include "engine/core/content.h"
#include "game/feedback/register.h"

namespace sf::game {

namespace {

bool speaker(float u, float v) {
  bool body = u > -0.75f && u < -0.35f && std::fabs(v) < 0.25f;
  bool cone = u >= -0.35f && u < 0.05f && std::fabs(v) < 0.25f + (u + 0.35f) * 1.2f;
  return body || cone;
}

bool phone(float u, float v) {
  float d = roundedBoxDistance(u / 0.55f, v, 0.8f, 0.15f);
  return d < 0 && !(std::fabs(u) < 0.25f && v > -0.5f && v < 0.6f);
}

Picture soundIcon(bool on) {
  return paintPicture(64, [on](float u, float v) {
    if (speaker(u, v)) return whiteWhere(true);
    if (on) {
      float r = std::sqrt((u + 0.1f) * (u + 0.1f) + v * v);
      bool wave = u > 0.15f && std::fabs(std::atan2(v, u + 0.1f)) < 0.8f &&
                  ((r > 0.38f && r < 0.5f) || (r > 0.65f && r < 0.77f));
      return whiteWhere(wave);
    }
    bool cross = u > 0.2f && u < 0.85f && v > -0.33f && v < 0.33f &&
                 (std::fabs((u - 0.52f) - v) < 0.09f || std::fabs((u - 0.52f) + v) < 0.09f);
    return whiteWhere(cross);
  });
}

Picture vibrationIcon(bool on) {
  return paintPicture(64, [on](float u, float v) {
    if (phone(u, v)) return whiteWhere(true);
    if (on) {
      float au = std::fabs(u);
      bool lines = std::fabs(v) < 0.45f && ((au > 0.6f && au < 0.68f) || (au > 0.78f && au < 0.86f));
      return whiteWhere(lines);
    }
    bool slash = std::fabs(u - v) < 0.1f && std::fabs(u) < 0.85f;
    return whiteWhere(slash);
  });
}

}  // namespace

void registerFeedbackPictures() {
  pictures().add("sound_on", [] { return soundIcon(true); });
  pictures().add("sound_off", [] { return soundIcon(false); });
  pictures().add("vibration_on", [] { return vibrationIcon(true); });
  pictures().add("vibration_off", [] { return vibrationIcon(false); });
}

}  // namespace sf::game
