#include "game/scenery/float_on_sea.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/base/stable_math.h"

namespace sf::game {

void FloatOnSea::fields(FieldVisitor& v) {
  field(v, "motionCycle", motionCycle);
  field(v, "motionRange", motionRange);
}

void FloatOnSea::onFirstFrame() { tempPos.y = transform().position().y; }

void FloatOnSea::onFrame() {
  // Once per frame, not scaled by the frame time: the height is the running
  // sum of the sine at the latest physics step.
  const float t = static_cast<float>(time().fixedTime);
  tempPos.y += stable::sin(t * 3.1415927f * motionCycle) * motionRange * 0.001f;
  Vec3 p = transform().position();
  transform().setPosition({p.x, tempPos.y, p.z});
}

}  // namespace sf::game
