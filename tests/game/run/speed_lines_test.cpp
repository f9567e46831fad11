#include "game/run/speed_lines.h"

#include <gtest/gtest.h>

#include "../screens/game_scene_test.h"

namespace sf::game::test {
namespace {

// A pair body turned nose down (as the launch turns it) carrying the streaks;
// one streak lies 2 m along the streaks' -X.
const char* kScene = R"({"objects": [
  {"name": "Pair", "id": "pair", "position": [100, 20, 0], "euler": [0, 0, -120], "components": [
    {"type": "RigidBody", "fields": {"useGravity": false}}], "children": [
    {"name": "Lines", "components": [{"type": "SpeedLines", "fields": {
      "body": "@pair", "fadeSpeed": 6, "fullSpeed": 30, "lines": ["@line0", "@line1"]}}], "children": [
      {"name": "Line0", "id": "line0", "position": [-2, 0, 0], "components": [{"type": "MeshRenderer"}]},
      {"name": "Line1", "id": "line1", "position": [-3, 0.5, 0], "components": [{"type": "MeshRenderer"}]}]}]}]})";

class SpeedLinesTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    load(kScene);
    frames(1);
  }
  // One frame at `velocity`; the streaks' alpha and where the first one is,
  // seen from the pair.
  void fly(Vec3 velocity) {
    object("Pair").getComponent<RigidBody>()->setVelocity(velocity);
    frames(1);
    alpha = component<MeshRenderer>("Pair/Lines/Line0").color.a;
    EXPECT_EQ(component<MeshRenderer>("Pair/Lines/Line1").color.a, alpha);
    streak = object("Pair/Lines/Line0").position() - object("Pair").position();
  }
  float alpha = -1;
  Vec3 streak{};
};

TEST_F(SpeedLinesTest, TheStreaksFadeWithTheSpeedAndAreGoneAtRest) {
  struct Case {
    Vec3 velocity;
    float alpha;
  };
  const Case cases[] = {
      {{40, 0, 0}, 1.0f}, {{30, 0, 0}, 1.0f},   {{0, -18, 0}, 0.5f},
      {{6, 0, 0}, 0.0f},  {{3.2f, 0, 0}, 0.0f}, {{0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    fly(c.velocity);
    EXPECT_NEAR(alpha, c.alpha, 1e-5f) << c.velocity.x << "," << c.velocity.y;
  }
}

TEST_F(SpeedLinesTest, TheStreaksTrailBehindTheMotionWhateverThePairsTurn) {
  struct Case {
    Vec3 velocity;
    Vec3 behind;  // where a streak 2 m back lies from the pair
  };
  const Case cases[] = {
      {{50, 0, 0}, {-2, 0, 0}},                  // forward: behind it, not above it as the pair's turn would put it
      {{0, -40, 0}, {0, 2, 0}},                  // falling: above it
      {{30, 30, 0}, {-1.41421f, -1.41421f, 0}},  // climbing
      {{-30, 0, 0}, {2, 0, 0}},                  // knocked back
  };
  for (const Case& c : cases) {
    fly(c.velocity);
    EXPECT_NEAR(streak.x, c.behind.x, 1e-3f) << c.velocity.x << "," << c.velocity.y;
    EXPECT_NEAR(streak.y, c.behind.y, 1e-3f) << c.velocity.x << "," << c.velocity.y;
  }
}

}  // namespace
}  // namespace sf::game::test
