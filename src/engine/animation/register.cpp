#include "engine/animation/animator.h"

namespace sf {

void registerAnimationComponents() {}

}  // namespace sf
