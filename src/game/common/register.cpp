/*
 * Registers the engine's component types first, then the game's, through one function per
 * subsystem. The calls are explicit, so a new subsystem's types are registered here only once its
 * call joins the list.
 */
#include "game/common/register.h"

#include "engine/animation/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/ui.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/rigid_body.h"

namespace sf::game {

void registerAllComponents() {
  registerCoreComponents();
  registerPhysicsComponents();
  registerCameraComponents();
  registerAnimationComponents();
  registerParticleComponents();
  registerRunComponents();
  registerEconomyComponents();
  registerOfflineComponents();
  registerScreensComponents();
  registerEffectsComponents();
  registerFeedbackComponents();
  registerSceneryComponents();
  registerDevtoolsComponents();
}

}  // namespace sf::game
