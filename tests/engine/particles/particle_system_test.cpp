/*
 * Drives a ParticleSystem through whole engine frames and checks its play state, particle counts
 * and particle values. The fixture builds a fresh engine over an in-memory settings store; load()
 * puts one object named Fx at (1, 2, 3) into the scene from JSON fields and returns its system,
 * and frames() then advances time, 0.1 s a frame unless told otherwise. Expected counts follow
 * from that elapsed time set against the duration, start delay and lifetime in the fields.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/store/settings_store.h"

namespace sf {
namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerParticleComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    installParticles(*engine_);
  }
  void TearDown() override {
    // The engine goes first, while the store is still set; store_ itself lives on until the
    // fixture is destroyed.
    engine_.reset();
    setStore(nullptr);
  }
  // `fields` is the inside of a JSON object, without its braces. The lookups are dereferenced
  // directly, so the text must parse and yield Fx with its component.
  ParticleSystem& load(const std::string& fields) {
    engine_->scene().loadText(R"({"objects": [{"name": "Fx", "position": [1, 2, 3],
        "components": [{"type": "ParticleSystem", "fields": {)" +
                                  fields + "}}]}]}",
                              "fx.json");
    return *engine_->scene().findByPath("Fx")->getComponent<ParticleSystem>();
  }
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(ParticleSystemTest, OneShotBurstStopsOnceEveryParticleIsGone) {
  ParticleSystem& ps = load(R"("duration": 0.5, "burstCount": 5, "rateOverTime": 0, "startLifetime": 1)");
  EXPECT_TRUE(ps.isPlaying());  // plays on creation
  EXPECT_FALSE(ps.isStopped());
  frames(1);
  EXPECT_EQ(ps.particleCount(), 5);
  // Emission and particles end separately: at 0.6 s the 0.5 s duration is over, but the particles
  // live for 1 s, so the system is neither playing nor stopped.
  frames(5);  // 0.6 s: emission over, particles still alive
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FALSE(ps.isStopped());
  EXPECT_EQ(ps.particleCount(), 5);
  frames(5);  // 1.1 s
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
  nlohmann::json dump;
  ps.dumpState(dump);
  EXPECT_EQ(dump["particlesStopped"], true);
  EXPECT_EQ(dump["particleCount"], 0);
}

TEST_F(ParticleSystemTest, RateOverTimeEmitsForTheDuration) {
  ParticleSystem& ps = load(R"("duration": 1, "rateOverTime": 20, "startLifetime": 5)");
  // 20 per second for 0.5 s gives 10. With a lifetime of 5 s none die during the test, so the
  // count equals the total emitted.
  frames(5);
  EXPECT_EQ(ps.particleCount(), 10);
  frames(10);
  EXPECT_EQ(ps.particleCount(), 20);  // emission ended at 1 s
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, LoopingSystemRunsUntilStopped) {
  ParticleSystem& ps =
      load(R"("duration": 0.5, "loop": true, "burstCount": 3, "rateOverTime": 0, "startLifetime": 0.3)");
  frames(1);
  EXPECT_EQ(ps.particleCount(), 3);
  frames(50);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(ps.isStopped());
  ps.stop();
  // 0.4 s outlasts the 0.3 s lifetime, so the last particles are gone and no new burst has
  // followed.
  frames(4);
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, NotPlayingOnCreationIsStoppedUntilPlayed) {
  ParticleSystem& ps = load(R"("playOnAwake": false, "burstCount": 4, "startDelay": 0.25)");
  EXPECT_TRUE(ps.isStopped());
  frames(3);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.play();
  EXPECT_FALSE(ps.isStopped());
  // The delay counts from play(), not from loading: 0.2 s is still short of 0.25 s, and the next
  // frame reaches 0.3 s.
  frames(2);
  EXPECT_EQ(ps.particleCount(), 0);  // waits for its start delay
  frames(1);
  EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(ParticleSystemTest, ColourAndSizeChangeOverLifeAndGravityPulls) {
  ParticleSystem& ps = load(R"("burstCount": 1, "rateOverTime": 0, "startLifetime": 1, "startSpeed": 0,
      "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0], "startSize": 1, "endSize": 3, "gravityModifier": 1)");
  frames(1);  // born this frame at the object
  ASSERT_EQ(ps.particleCount(), 1);
  EXPECT_EQ(ps.particles()[0].position, (Vec3{1, 2, 3}));
  // Age is now 0.5 of a lifetime of 1, so values stand halfway: red 1 to 0 gives 0.5, size 1 to 3
  // gives 2.
  frames(5);
  const Particle& p = ps.particles()[0];
  EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
  EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
  EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(p.size, 2.0f, 1e-4f);
  EXPECT_LT(p.position.y, 2.0f);
  EXPECT_NEAR(p.position.x, 1.0f, 1e-6f);
}

TEST_F(ParticleSystemTest, SameSeedSameEffectAndTheGameRandomIsUntouched) {
  auto positions = [&](int seed) {
    ParticleSystem& ps = load(R"("burstCount": 8, "startSpeed": 4, "spreadAngle": 60, "shapeRadius": 0.5, "seed": )" +
                              std::to_string(seed));
    frames(3);
    std::vector<float> out;
    // Flattened as x, y, z, so runs compare as whole vectors and every third value from index 1 is
    // a height.
    for (const Particle& p : ps.particles()) out.insert(out.end(), {p.position.x, p.position.y, p.position.z});
    return out;
  };
  random().reseed(42);
  float before = random().range(0.0f, 1.0f);
  // Rewinds the shared generator to where `before` was drawn. If the three effects took even one
  // number from it, the draw after them would differ.
  random().reseed(42);
  auto a = positions(7);
  auto b = positions(7);
  auto c = positions(8);
  EXPECT_EQ(random().range(0.0f, 1.0f), before);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Particles leave upwards within the cone.
  for (std::size_t i = 1; i < a.size(); i += 3) EXPECT_GT(a[i], 2.0f - 0.5f);
}

}  // namespace
}  // namespace sf
