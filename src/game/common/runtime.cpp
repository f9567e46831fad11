#include "game/common/runtime.h"

#include "engine/camera/camera_system.h"
#include "engine/physics/physics_world.h"
#include "game/common/register.h"

namespace sf::game {

void installRuntime(Engine& engine) {
  registerAllComponents();
  // The engine systems, in frame order: physics, then cameras, animators and
  // particles as they come.
  installPhysics(engine);
  installCameras(engine);
}

}  // namespace sf::game
