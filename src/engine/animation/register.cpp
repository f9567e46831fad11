/*
 * Registers the Animator component type with ComponentTypes under the name "Animator".
 */
#include "engine/animation/animator.h"

namespace sf {

void registerAnimationComponents() { ComponentTypes::add<Animator>("Animator"); }

}  // namespace sf
