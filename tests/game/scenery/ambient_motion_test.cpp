#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../screens/game_scene_test.h"
#include "engine/base/stable_math.h"
#include "game/scenery/float_on_sea.h"
#include "game/scenery/sky_background.h"
#include "game/scenery/spinners.h"

namespace sf::game::test {
namespace {

using FloatOnSeaTest = GameSceneTest;

constexpr const char* kBuoy = R"({"objects": [
  {"name": "Buoy", "position": [3, 2, -4],
   "components": [{"type": "FloatOnSea", "fields": {"motionCycle": 1, "motionRange": 1000}}]}]})";

TEST_F(FloatOnSeaTest, ZeroRangeKeepsTheStartHeight) {
  load(R"({"objects": [{"name": "Buoy", "position": [0, 2.5, 0],
    "components": [{"type": "FloatOnSea", "fields": {"motionCycle": 1.3, "motionRange": 0}}]}]})");
  for (int i = 0; i < 200; ++i) {
    frames(1);
    ASSERT_EQ(object("Buoy").position().y, 2.5f) << "frame " << i;
  }
}

TEST_F(FloatOnSeaTest, AddsOneSineStepOfThePhysicsTimePerFrame) {
  load(kBuoy);
  // 50 frames per second: one physics step of 0.02 s per frame.
  float lastY = object("Buoy").position().y;
  float largest = -10, smallest = 10;
  double atLargest = -1, atSmallest = -1;
  for (int i = 0; i < 100; ++i) {
    frames(1, 0.02f);
    const float t = static_cast<float>(engine_->time().fixedTime);
    const float y = object("Buoy").position().y;
    const float step = y - lastY;
    // The height is a running sum, so compare the step with the sum's own arithmetic.
    ASSERT_EQ(y, lastY + stable::sin(t * 3.1415927f * 1.0f) * 1000.0f * 0.001f) << "t=" << t;
    if (step > largest) largest = step, atLargest = t;
    if (step < smallest) smallest = step, atSmallest = t;
    lastY = y;
  }
  EXPECT_NEAR(atLargest, 0.5, 1e-6);
  EXPECT_NEAR(largest, 1.0f, 1e-4);
  EXPECT_NEAR(atSmallest, 1.5, 1e-6);
  EXPECT_NEAR(smallest, -1.0f, 1e-4);
}

TEST_F(FloatOnSeaTest, StepIsZeroBeforeThePhysicsTimeMovesAndRepeatsWithinOneStep) {
  load(kBuoy);
  // At 200 frames per second a physics step of 0.02 s spans four frames.
  frames(1, 0.005f);
  EXPECT_EQ(engine_->time().fixedTime, 0.0);
  EXPECT_EQ(object("Buoy").position().y, 2.0f);
  std::vector<float> steps;
  float lastY = object("Buoy").position().y;
  while (engine_->time().fixedTime < 0.05) {
    frames(1, 0.005f);
    float y = object("Buoy").position().y;
    steps.push_back(y - lastY);
    lastY = y;
  }
  // Frames inside one physics step add the same (non-zero) step each.
  ASSERT_GE(steps.size(), 8u);
  int repeats = 0;
  for (std::size_t i = 1; i < steps.size(); ++i) repeats += steps[i] != 0.0f && steps[i] == steps[i - 1];
  EXPECT_GE(repeats, 4);
}

TEST_F(FloatOnSeaTest, KeepsTheCurrentXAndZ) {
  load(kBuoy);
  frames(1, 0.02f);
  for (int i = 0; i < 30; ++i) {
    GameObject& buoy = object("Buoy");
    Vec3 p = buoy.position();
    buoy.setPosition({p.x + 1.0f, p.y, p.z - 0.5f});  // another mover along x and z
    frames(1, 0.02f);
  }
  Vec3 p = object("Buoy").position();
  EXPECT_FLOAT_EQ(p.x, 33.0f);
  EXPECT_FLOAT_EQ(p.z, -19.0f);
}

using SkyBackgroundTest = GameSceneTest;

TEST_F(SkyBackgroundTest, MovesAlongTheObjectsOwnAxesByFrameTime) {
  load(R"({"objects": [
    {"name": "Sky", "components": [{"type": "SkyBackground", "fields": {
      "balloon": "@balloon", "plane": "@plane", "rocket": "@rocket", "spaceShuttle": "@shuttle",
      "satellite": "@satellite", "spaceStation": "@station"}}]},
    {"name": "Balloon", "id": "balloon", "position": [1, 2, 3]},
    {"name": "Plane", "id": "plane", "euler": [0, 90, 0]},
    {"name": "Rocket", "id": "rocket", "position": [0, 10, 0]},
    {"name": "Shuttle", "id": "shuttle", "euler": [0, 0, 90]},
    {"name": "Satellite", "id": "satellite", "position": [5, 5, 5]},
    {"name": "Station", "id": "station", "position": [6, 6, 6]}]})");
  frames(60);  // one second
  Vec3 plane = object("Plane").position();
  EXPECT_NEAR(plane.x, 4.0f, 1e-3);  // turned 90 degrees about Y: forward is world +X
  EXPECT_NEAR(plane.y, 0.0f, 1e-4);
  EXPECT_NEAR(plane.z, 0.0f, 1e-4);
  Vec3 rocket = object("Rocket").position();
  EXPECT_NEAR(rocket.y, 15.0f, 1e-3);
  EXPECT_NEAR(rocket.x, 0.0f, 1e-4);
  Vec3 shuttle = object("Shuttle").position();  // a roll keeps its forward axis
  EXPECT_NEAR(shuttle.z, 5.0f, 1e-3);
  EXPECT_EQ(object("Balloon").position(), Vec3(1, 2, 3));
  EXPECT_EQ(object("Satellite").position(), Vec3(5, 5, 5));
  EXPECT_EQ(object("Station").position(), Vec3(6, 6, 6));

  // Frozen time moves nothing.
  engine_->time().timeScale = 0.0f;
  frames(10);
  EXPECT_EQ(object("Plane").position(), plane);
}

struct SpinRate {
  float fps;
  float degreesAfterOneSecond;
};

class StarRotateTest : public GameSceneTest, public ::testing::WithParamInterface<SpinRate> {};

TEST_P(StarRotateTest, TurnsByItsSpeedEveryFrameAboutItsOwnUpAxis) {
  load(R"({"objects": [{"name": "Star", "euler": [90, 0, 0],
    "components": [{"type": "StarRotate", "fields": {"rotateSpeed": 1}}]}]})");
  const SpinRate rate = GetParam();
  frames(static_cast<int>(rate.fps), 1.0f / rate.fps);
  // Tipped over by 90 degrees about X, its own up axis points along world -Z
  // and stays there while it turns; its forward axis turns in the X-Y plane.
  GameObject& star = object("Star");
  Vec3 up = star.rotation().rotate({0, 1, 0});
  EXPECT_NEAR(up.z, 1.0f, 1e-4);
  Vec3 forward = star.rotation().rotate({0, 0, 1});
  const float turned = std::atan2(forward.x, -forward.y) * kRad2Deg;
  EXPECT_NEAR(std::fabs(turned), rate.degreesAfterOneSecond, 1e-2);
}

class WindmillRotateTest : public GameSceneTest, public ::testing::WithParamInterface<SpinRate> {};

TEST_P(WindmillRotateTest, TurnsByItsSpeedEveryFrameAboutItsOwnForwardAxis) {
  load(R"({"objects": [{"name": "Mill", "euler": [0, 90, 0],
    "components": [{"type": "WindmillRotate", "fields": {"rotateSpeed": 1}}]}]})");
  const SpinRate rate = GetParam();
  frames(static_cast<int>(rate.fps), 1.0f / rate.fps);
  // Turned 90 degrees about Y, its own forward axis points along world +X.
  GameObject& mill = object("Mill");
  Vec3 forward = mill.rotation().rotate({0, 0, 1});
  EXPECT_NEAR(forward.x, 1.0f, 1e-4);
  Vec3 up = mill.rotation().rotate({0, 1, 0});
  const float turned = std::atan2(up.z, up.y) * kRad2Deg;
  EXPECT_NEAR(std::fabs(turned), rate.degreesAfterOneSecond, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, StarRotateTest, ::testing::Values(SpinRate{60, 60}, SpinRate{30, 30}));
INSTANTIATE_TEST_SUITE_P(FrameRates, WindmillRotateTest, ::testing::Values(SpinRate{60, 60}, SpinRate{30, 30}));

}  // namespace
}  // namespace sf::game::test
