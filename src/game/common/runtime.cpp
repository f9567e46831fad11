#include "game/common/runtime.h"

#include "engine/animation/animator.h"
#include "engine/camera/camera_system.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_world.h"
#include "game/common/content.h"
#include "game/common/register.h"

namespace sf::game {

void installRuntime(Engine& engine) {
  registerAllComponents();
  registerGameContent();
  // The engine systems, in frame order: physics steps; after the after-update
  // hooks animators pose their objects, then particles move, then the cameras
  // place the main camera on the final poses.
  installPhysics(engine);
  installAnimation(engine);
  installParticles(engine);
  installCameras(engine);
}

}  // namespace sf::game
