#pragma once
// Particle systems: duration, looping, emission, lifetime and colour over
// life, play on creation, and a "stopped" query (all particles gone and
// emission over).

#include "engine/core/scene.h"

namespace sf {

class ParticleSystem final : public Component {
 public:
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = true;

  void play();
  void stop();
  bool isPlaying() const;
  bool isStopped() const;
  int particleCount() const;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
};

void registerParticleComponents();

}  // namespace sf
