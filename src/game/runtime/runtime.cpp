/*
 * Composes the game from the register functions of its folders and the install functions of the
 * engine. Control enters at installRuntime, which fills the component types and then the content,
 * neither step taking the engine, before it hands the engine to four system installers.
 * resetProcessStateForTests stands outside that path and undoes no registration.
 */
#include "game/runtime/runtime.h"

#include "engine/animation/animator.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/ui.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/common/pictures.h"
#include "game/economy/standby_rewards.h"
#include "game/feedback/android_taptic.h"
#include "game/feedback/audio_manager.h"
#include "game/feedback/sound_players.h"
#include "game/feedback/vibrator_manager.h"
#include "game/offline/standby_timer.h"
#include "game/devtools/register.h"
#include "game/economy/register.h"
#include "game/effects/register.h"
#include "game/feedback/register.h"
#include "game/juice/register.h"
#include "game/offline/register.h"
#include "game/run/register.h"
#include "game/scenery/register.h"
#include "game/screens/register.h"

namespace sf::game {

// Each class resets its own state; one that gains a process-wide flag needs a call here, or a
// test's leftovers reach the next.
void resetProcessStateForTests() {
  VibratorManager::ResetForTests();
  AudioManager::ResetForTests();
  BGMManager::ResetForTests();
  SFXManager::ResetForTests();
  AndroidTaptic::ResetForTests();
  StandbyRewards::ResetProcessFlagForTests();
  StandbyTimer::ResetProcessFlagForTests();
}

void registerAllComponents() {
  registerCoreComponents();
  registerPhysicsComponents();
  registerCameraComponents();
  registerAnimationComponents();
  registerParticleComponents();
  // The game's own types start here, one call per folder.
  registerRunComponents();
  registerEconomyComponents();
  registerOfflineComponents();
  registerScreensComponents();
  registerEffectsComponents();
  registerFeedbackComponents();
  registerSceneryComponents();
  registerDevtoolsComponents();
  registerJuiceComponents();
}

// Five calls add pictures and one adds clips, which come from the feedback folder alone.
void registerGameContent() {
  registerCommonPictures();
  registerScreensPictures();
  registerEconomyPictures();
  registerFeedbackPictures();
  registerFeedbackClips();
  registerSceneryPictures();
}

void installRuntime(Engine& engine) {
  // Both calls run again, with the same names, for every further engine in the process.
  registerAllComponents();
  registerGameContent();
  // The engine runs the late systems in its own order (LatePhase): animators,
  // particles, cameras, whatever the order they are installed in here.
  installPhysics(engine);
  installAnimation(engine);
  installParticles(engine);
  installCameras(engine);
}

}  // namespace sf::game
