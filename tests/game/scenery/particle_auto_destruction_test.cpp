/*
 * Checks when an effect object removes itself, by running frames over small JSON scenes and then
 * looking the object up by path. The cases follow the state of the particle systems below the
 * effect: none active, one looping without end, and several stopped one after another. The last
 * case also pins that the list of watched systems is settled early, so a system switched on later
 * neither joins it nor keeps the effect alive.
 */
#include <gtest/gtest.h>

#include "../screens/game_scene_test.h"
#include "engine/particles/particle_system.h"
#include "game/scenery/particle_auto_destruction.h"

namespace sf::game::test {
namespace {

class ParticleAutoDestructionTest : public GameSceneTest {
 protected:
  // Asks the scene directly, since object() throws for a missing path and a removed effect must
  // read as false here.
  bool exists(std::string_view name) { return engine_->scene().findByPath(name) != nullptr; }
};

TEST_F(ParticleAutoDestructionTest, EffectWithoutActiveParticleSystemGoesInItsFirstFrame) {
  load(R"({"objects": [
    {"name": "Empty", "components": [{"type": "ParticleAutoDestruction"}]},
    {"name": "Sleeper", "components": [{"type": "ParticleAutoDestruction"}],
     "children": [{"name": "Off", "active": false,
       "components": [{"type": "ParticleSystem", "fields": {"loop": true}}]}]}]})");
  ASSERT_TRUE(exists("Empty"));
  frames(1);
  EXPECT_FALSE(exists("Empty"));
  EXPECT_FALSE(exists("Sleeper"));
}

TEST_F(ParticleAutoDestructionTest, LoopingEffectIsNeverRemoved) {
  load(R"({"objects": [{"name": "Fountain", "components": [{"type": "ParticleAutoDestruction"}],
    "children": [{"name": "Jet", "components": [{"type": "ParticleSystem", "fields": {"loop": true, "duration": 0.5}}]}]}]})");
  // Ten seconds, or twenty rounds of the 0.5 s duration.
  frames(600);
  ASSERT_TRUE(exists("Fountain"));
  EXPECT_EQ(component<ParticleAutoDestruction>("Fountain").particleSystems.size(), 1u);
}

TEST_F(ParticleAutoDestructionTest, GoesWhenEveryWatchedSystemHasStopped) {
  load(R"({"objects": [{"name": "Burst", "components": [{"type": "ParticleAutoDestruction"}],
    "children": [
      {"name": "A", "components": [{"type": "ParticleSystem", "fields": {"loop": true}}]},
      {"name": "B", "components": [{"type": "ParticleSystem", "fields": {"loop": true}}]},
      {"name": "Late", "active": false, "components": [{"type": "ParticleSystem", "fields": {"loop": true}}]}]}]})");
  frames(2);
  auto& watched = component<ParticleAutoDestruction>("Burst").particleSystems;
  // Late is switched off while the list is filled, so only A and B are in it.
  ASSERT_EQ(watched.size(), 2u);
  EXPECT_EQ(watched[0], &component<ParticleSystem>("Burst/A"));
  EXPECT_EQ(watched[1], &component<ParticleSystem>("Burst/B"));

  // A system switched on after the first frame is not watched.
  object("Burst/Late").setActive(true);
  component<ParticleSystem>("Burst/A").stop();
  int framesRun = 0;
  for (; framesRun < 300 && exists("Burst"); ++framesRun) frames(1);
  EXPECT_TRUE(exists("Burst")) << "B still plays";

  component<ParticleSystem>("Burst/B").stop();
  // Late still loops at this point, so the effect can go only if Late is left out of the decision.
  for (framesRun = 0; framesRun < 600 && exists("Burst"); ++framesRun) frames(1);
  EXPECT_FALSE(exists("Burst")) << "Late is not watched";
}

}  // namespace
}  // namespace sf::game::test
