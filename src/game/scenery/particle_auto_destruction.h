#pragma once
// Removes a one-shot effect's object once every particle system it had on
// its first frame has stopped.

#include "engine/core/scene.h"
#include "engine/particles/particle_system.h"

namespace sf::game {

class ParticleAutoDestruction final : public Component {
 public:
  RefList<ParticleSystem> particleSystems;

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace sf::game
