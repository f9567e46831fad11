#pragma once
// Particle systems: duration, looping, emission, lifetime and colour over
// life, play on creation, and a "stopped" query (all particles gone and
// emission over). Particles live in world space: they leave from the
// system's object and do not move with it afterwards. The renderer draws
// particles() (positions, colours, sizes).
//
// Playing: after `startDelay`, `burstCount` particles leave at once and
// `rateOverTime` per second follow for `duration` seconds (a looping system
// starts over, burst included, until stop()). Each particle leaves in a cone
// of `spreadAngle` degrees about the object's up axis (+Y) at `startSpeed`,
// from a random point within `shapeRadius` of the object, falls with
// `gravityModifier` times the scene's gravity, and over its `startLifetime`
// goes from `startColor` to `endColor` and from `startSize` to `endSize`.
// Systems advance by the scaled frame time after the after-update hooks
// (ParticleSystemSystem); random numbers come from the system's own `seed`,
// so effects never disturb the game's random sequence.

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/base/block_pool.h"
#include "engine/core/scene.h"

namespace sf {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  Color color;
  float size = 0.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
};
// A system's particles: room for its maximum is taken from the pools at the
// first emission, so that a burst (and a clone's first one) takes no heap.
using ParticleList = std::vector<Particle, PoolAllocator<Particle>>;

class ParticleSystem final : public Component {
 public:
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  float rateOverTime = 10.0f;
  std::int32_t burstCount = 0;
  std::int32_t maxParticles = 200;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 0.2f;
  float endSize = 0.2f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float gravityModifier = 0.0f;
  float spreadAngle = 25.0f;
  float shapeRadius = 0.0f;
  std::int32_t seed = 0;

  // Starts emitting from the beginning (particles still alive stay).
  void play();
  // Ends emission; particles alive live out their lives.
  void stop();
  // Emission is under way (or waiting for its start delay).
  bool isPlaying() const { return playing_; }
  // No emission to come and no particle left.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const ParticleList& particles() const { return particles_; }

  // Advances by `dt` seconds (the particle system does this every frame).
  void simulate(float dt);

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;

 private:
  void emit(int count);
  float random01();

  ParticleList particles_;
  bool playing_ = false;
  bool burstDone_ = false;
  double time_ = 0.0;  // into the start delay, then into the emission cycle
  bool delayed_ = true;
  std::int64_t emitted_ = 0;  // by the rate, in this cycle
  std::uint32_t rng_ = 1;
  std::uint32_t plays_ = 0;
};

// Advances every active particle system once per frame.
class ParticleSystemSystem final : public EngineSystem {
 public:
  ParticleSystemSystem() { systems_.reserve(256); }
  static ParticleSystemSystem* current();
  void add(ParticleSystem& system);
  void lateFrame() override;
  LatePhase latePhase() const override { return LatePhase::Particles; }

 private:
  std::vector<Ref<ParticleSystem>> systems_;  // creation order
};

ParticleSystemSystem& installParticles(Engine& engine);

void registerParticleComponents();

}  // namespace sf
