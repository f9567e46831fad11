/*
 * Gathers the particle systems once, then polls them each frame and destroys the object when none
 * still runs.
 */
#include "game/scenery/particle_auto_destruction.h"

namespace sf::game {

void ParticleAutoDestruction::onFirstFrame() {
  particleSystems.clear();
  gameObject().forEachComponentInChildren<ParticleSystem>(
      [this](ParticleSystem* ps) { particleSystems.push_back(ps); });
}

void ParticleAutoDestruction::onFrame() {
  // Starts true, so an empty list destroys the object on the first check.
  bool allStopped = true;
  for (std::size_t i = 0; i < particleSystems.size(); ++i) {
    // A system that is gone plays no more.
    ParticleSystem* ps = particleSystems[i];
    if (ps && !ps->isStopped()) allStopped = false;
  }
  if (allStopped) gameObject().scene().destroy(gameObject());
}

}  // namespace sf::game
