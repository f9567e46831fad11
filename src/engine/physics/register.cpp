#include "engine/physics/ragdoll.h"

namespace sf {

void registerPhysicsComponents() {}

}  // namespace sf
