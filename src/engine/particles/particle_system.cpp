/*
 * Emits, moves and retires particles, and runs the engine system that steps them. A component
 * registers itself with that system when created, and from then on lateFrame() calls simulate() on
 * it. simulate() ages the living particles first, then turns the elapsed time into start delay,
 * burst and rate emission, and emit() appends the new ones. play() resets the clock, counters and
 * random state these steps share, while stop() only clears the playing flag, so living particles
 * keep being simulated.
 */
#include "engine/particles/particle_system.h"
#include "engine/base/stable_math.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace sf {

namespace {

// Applied before clamping, since std::clamp passes a NaN through.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

Color lerpColor(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::fields(FieldVisitor& v) {
  field(v, "duration", duration);
  field(v, "loop", loop);
  field(v, "playOnAwake", playOnAwake);
  field(v, "startDelay", startDelay);
  field(v, "rateOverTime", rateOverTime);
  field(v, "burstCount", burstCount);
  field(v, "maxParticles", maxParticles);
  field(v, "startLifetime", startLifetime);
  field(v, "startSpeed", startSpeed);
  field(v, "startSize", startSize);
  field(v, "endSize", endSize);
  field(v, "startColor", startColor);
  field(v, "endColor", endColor);
  field(v, "gravityModifier", gravityModifier);
  field(v, "spreadAngle", spreadAngle);
  field(v, "shapeRadius", shapeRadius);
  field(v, "seed", seed);
}

void ParticleSystem::dumpState(nlohmann::json& out) const {
  out["particlesPlaying"] = playing_;
  out["particlesStopped"] = isStopped();
  out["particleCount"] = particleCount();
}

void ParticleSystem::onCreate() {
  if (ParticleSystemSystem* s = ParticleSystemSystem::current()) s->add(*this);
  if (playOnAwake) play();
}

void ParticleSystem::play() {
  playing_ = true;
  burstDone_ = false;
  time_ = 0.0;
  // Set even without a start delay: a delay of 0 passes the whole first step on to emission.
  delayed_ = true;
  emitted_ = 0;
  // The same seed gives the same effect; each play draws a new sequence.
  std::uint32_t s = static_cast<std::uint32_t>(seed) * 2654435761u + (++plays_) * 40503u;
  // Xorshift never leaves zero, so a zero state would make every draw 0.
  rng_ = s ? s : 1u;
}

void ParticleSystem::stop() { playing_ = false; }

float ParticleSystem::random01() {
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::emit(int count) {
  // A cap lowered below the current count removes nothing; it only blocks new particles until
  // enough have expired.
  const int cap = std::clamp(maxParticles, 0, 100000);
  GameObject& g = gameObject();
  const Vec3 origin = g.position();
  const Quat rot = g.rotation();
  const float spread = std::clamp(finiteOr(spreadAngle, 0.0f), 0.0f, 180.0f) * kDeg2Rad;
  const float life = std::max(1e-3f, finiteOr(startLifetime, 1.0f));
  const float speed = finiteOr(startSpeed, 0.0f);
  const float radius = std::max(0.0f, finiteOr(shapeRadius, 0.0f));
  if (particles_.capacity() < static_cast<std::size_t>(cap)) particles_.reserve(static_cast<std::size_t>(cap));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) {
    // A direction in the cone about +Y, uniform over the cap of the sphere.
    float cosA = 1.0f - random01() * (1.0f - stable::cos(spread));
    // Rounding can push the difference slightly below zero, which would make the root NaN.
    float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    float phi = random01() * 2.0f * kPi;
    Vec3 dir{sinA * stable::cos(phi), cosA, sinA * stable::sin(phi)};
    Vec3 offset{};
    if (radius > 0.0f) {
      Vec3 r{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
      offset = r * radius;
    }
    Particle p;
    p.position = origin + rot.rotate(offset);
    p.velocity = rot.rotate(dir) * speed;
    p.color = startColor;
    p.size = finiteOr(startSize, 0.0f);
    p.lifetime = life;
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) return;
  // Particles alive age and move first; new ones start at age 0.
  if (!particles_.empty()) {
    Vec3 g = gameObject().scene().settings().gravity * finiteOr(gravityModifier, 0.0f);
    for (Particle& p : particles_) {
      p.age += dt;
      // Velocity changes before position: from rest, with gravity -10 and dt 0.1, velocity becomes
      // -1 and the particle moves -0.1.
      p.velocity += g * dt;
      p.position += p.velocity * dt;
      // emit() keeps lifetime at 1e-3 or more, so this never divides by zero.
      float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
      p.color = lerpColor(startColor, endColor, t);
      p.size = finiteOr(startSize + (endSize - startSize) * t, 0.0f);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }
  if (!playing_) return;
  double step = dt;
  if (delayed_) {
    time_ += step;
    double delay = std::max(0.0f, finiteOr(startDelay, 0.0f));
    if (time_ < delay - 1e-9) return;
    // Time beyond the delay goes to emission: with a delay of 0.5 and frames of 0.2, the third
    // frame reaches 0.6 and passes on 0.1.
    step = std::max(0.0, time_ - delay);
    time_ = 0.0;
    delayed_ = false;
  }
  const double length = std::max(1e-3f, finiteOr(duration, 1.0f));
  const double rate = std::clamp(finiteOr(rateOverTime, 0.0f), 0.0f, 1e6f);
  // Emission in pieces that end at the cycle's end, so each loop gets its
  // burst. The count due is taken from the time into the cycle, so that
  // rounding of frame times never loses a particle.
  double left = step;
  for (int cycles = 0; playing_ && cycles < 1000; ++cycles) {
    if (!burstDone_) {
      emit(std::max(0, burstCount));
      burstDone_ = true;
    }
    double use = std::min(left, length - time_);
    time_ += use;
    left -= use;
    if (length - time_ < 1e-6) time_ = length;
    // At rate 10, a time of 0.099999 gives 0.99999; the added 1e-4 lifts it past 1, so the
    // particle is due now.
    auto due = static_cast<std::int64_t>(std::floor(rate * time_ + 1e-4));
    if (due > emitted_) {
      emit(static_cast<int>(std::min<std::int64_t>(due - emitted_, 1 << 20)));
      // Particles the cap refused count as emitted too, so they are not made up later.
      emitted_ = due;
    }
    if (time_ >= length) {
      if (!loop) {
        playing_ = false;
      } else {
        // With duration 1, time 0.9 and a step of 0.3, this cycle uses 0.1, and the next pass
        // fires the burst and uses the other 0.2.
        time_ = 0.0;
        emitted_ = 0;
        burstDone_ = false;
      }
    }
    // When the step ends exactly with the cycle, the next burst waits for the next call.
    if (left <= 1e-9) break;
  }
}

// -------------------------------------------------------- ParticleSystemSystem

ParticleSystemSystem* ParticleSystemSystem::current() {
  Engine* e = Engine::current();
  return e ? e->findSystem<ParticleSystemSystem>() : nullptr;
}

void ParticleSystemSystem::add(ParticleSystem& s) { systems_.emplace_back(&s); }

void ParticleSystemSystem::lateFrame() {
  // Drops references whose component is gone, keeping the rest in creation order.
  std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r.get(); });
  float dt = sf::time().deltaTime;
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* s = systems_[i].get();
    // Particles of an inactive object freeze: they neither age nor move until it is active again.
    if (s && !s->destroyRequested() && s->gameObject().activeInHierarchy()) s->simulate(dt);
  }
}

// Calling this again returns the system already installed, so components are not split between
// two.
ParticleSystemSystem& installParticles(Engine& engine) {
  if (auto* s = engine.findSystem<ParticleSystemSystem>()) return *s;
  return static_cast<ParticleSystemSystem&>(engine.ownSystem(std::make_unique<ParticleSystemSystem>()));
}

}  // namespace sf
