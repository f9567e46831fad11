#include "game/run/speed_lines.h"

#include <algorithm>
#include <cmath>

namespace sf::game {

void SpeedLines::fields(FieldVisitor& v) {
  field(v, "body", body);
  field(v, "fadeSpeed", fadeSpeed);
  field(v, "fullSpeed", fullSpeed);
  field(v, "lines", lines);
}

float SpeedLines::Strength(float speed) const {
  if (!(speed > fadeSpeed)) return 0.0f;  // NaN too
  if (!(fullSpeed > fadeSpeed)) return 1.0f;
  return std::min((speed - fadeSpeed) / (fullSpeed - fadeSpeed), 1.0f);
}

void SpeedLines::onAfterUpdate() {
  const RigidBody* b = body.get();
  const Vec3 v = b ? b->velocity() : Vec3{};
  const float speed = std::sqrt(v.x * v.x + v.y * v.y);
  const float strength = Strength(speed);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (MeshRenderer* line = lines[i]) line->color.a = strength;
  if (strength <= 0.0f) return;
  // Local +X along the motion in the road's plane, so the streaks laid out
  // along -X trail behind. The half angle from the direction's cosine, with
  // square roots only: the same turn on every CPU.
  const float c = std::clamp(v.x / speed, -1.0f, 1.0f);
  const float halfSin = std::copysign(std::sqrt((1.0f - c) * 0.5f), v.y);
  const float halfCos = std::sqrt((1.0f + c) * 0.5f);
  transform().setRotation(Quat{0.0f, 0.0f, halfSin, halfCos});
}

}  // namespace sf::game
