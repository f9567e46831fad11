/*
 * Checks a single coin's flight from Move to its return to the pool. Move activates the coin and
 * sets its curve, speed and callback; each frame then advances tweenTimer by speed times frame
 * time until it reaches 1. Landing runs the callback once, then the coin grows to twice its size,
 * fades if it has an image, and becomes inactive. Distance does not affect the duration, so the
 * tests count frames from the speed.
 */
#include "game/effects/coin_tween.h"

#include <gtest/gtest.h>

#include "../economy/economy_test_support.h"

namespace sf::game::test {
namespace {

const char* kScene = R"({"objects": [
  {"name": "Coin", "active": false, "components": [{"type": "Image"}, {"type": "CoinTween"}]},
  {"name": "Target", "position": [100, 0, 0]}]})";

class CoinTweenTest : public GameFixture {
 protected:
  void SetUp() override {
    // The base set-up creates the engine that load needs.
    GameFixture::SetUp();
    load(kScene);
    frames(1);
  }
  // The coin is inactive until Move, so it is reached by its path.
  CoinTween& coin() { return *scene().findByPath("Coin")->getComponent<CoinTween>(); }
};

TEST_F(CoinTweenTest, BezierEndPointsAndMidpoint) {
  const Vec3 s{1, 2, 3}, c{10, -4, 8}, e{-6, 30, 1};
  const Vec3 a = CoinTween::GetBezierPos(0, s, c, e);
  const Vec3 b = CoinTween::GetBezierPos(1, s, c, e);
  // At 0.5 the weights are 0.25, 0.5 and 0.25; for x that is 0.25 + 5 - 1.5 = 3.75.
  const Vec3 m = CoinTween::GetBezierPos(0.5f, s, c, e);
  EXPECT_EQ(a.x, s.x);
  EXPECT_EQ(a.y, s.y);
  EXPECT_EQ(a.z, s.z);
  EXPECT_EQ(b.x, e.x);
  EXPECT_EQ(b.y, e.y);
  EXPECT_EQ(b.z, e.z);
  EXPECT_FLOAT_EQ(m.x, 0.25f * s.x + 0.5f * c.x + 0.25f * e.x);
  EXPECT_FLOAT_EQ(m.y, 0.25f * s.y + 0.5f * c.y + 0.25f * e.y);
  EXPECT_FLOAT_EQ(m.z, 0.25f * s.z + 0.5f * c.z + 0.25f * e.z);
}

TEST_F(CoinTweenTest, LandsOnceAndStaysPutWhileItFades) {
  int landed = 0;
  coin().Move(0, {0, 0, 0}, {50, 50, 0}, &object("Target"), 4, [&] { ++landed; });
  EXPECT_TRUE(coin().gameObject().activeSelf());
  EXPECT_EQ(coin().image->color.a, 1.0f);
  int frame = 0;
  // The limit of 100 frames ends the loop if the coin does not land.
  while (landed == 0 && frame < 100) {
    frames(1);
    ++frame;
    EXPECT_LE(coin().tweenTimer, 1.0f);
  }
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(frame, 15);  // 4 per second at 60 frames per second
  EXPECT_EQ(coin().tweenTimer, 1.0f);
  const Vec3 at = coin().transform().position();
  // Moving the target no longer moves a fading coin.
  object("Target").setPosition({500, 500, 0});
  frames(5);
  EXPECT_EQ(coin().transform().position().x, at.x);
  EXPECT_GT(coin().transform().localScale().x, 1.0f);
  EXPECT_LT(coin().image->color.a, 1.0f);
  // Together with the 5 frames above this is long enough for the growth and fade to finish.
  frames(20);
  EXPECT_EQ(landed, 1);
  EXPECT_FALSE(coin().gameObject().activeSelf());
  EXPECT_EQ(coin().image->color.a, 0.0f);
  EXPECT_EQ(coin().transform().localScale().x, 2.0f);
}

TEST_F(CoinTweenTest, MovingTargetBendsTheCurveEnd) {
  // With -1 the speed comes from the index: 1 + 0.1 x 3 = 1.3.
  coin().Move(3, {0, 0, 0}, {0, 0, 0}, &object("Target"), -1, {});
  EXPECT_FLOAT_EQ(coin().Speed(), 1.3f);
  frames(30);
  const float before = coin().transform().position().y;
  object("Target").setPosition({100, 1000, 0});
  frames(1);
  // A frame places the coin first and advances the timer afterwards, so one step is taken off.
  // After 31 frames that gives 30 x 1.3 / 60 = 0.65. Start and middle have y 0, so y is 0.65 x
  // 0.65 x 1000 = 422.5.
  const float t = coin().tweenTimer - (1.0f / 60.0f) * 1.3f;  // parameter of the last placement
  EXPECT_NEAR(coin().transform().position().y, t * t * 1000.0f, 1e-2f);
  EXPECT_GT(coin().transform().position().y, before + 100.0f);
}

TEST_F(CoinTweenTest, SpeedByIndexOrFixed) {
  coin().Move(19, {0, 0, 0}, {0, 0, 0}, &object("Target"), -1, {});
  EXPECT_FLOAT_EQ(coin().Speed(), 2.9f);
  coin().Move(10, {0, 0, 0}, {0, 0, 0}, &object("Target"), -1, {});
  EXPECT_FLOAT_EQ(coin().Speed(), 2.0f);
  coin().Move(10, {0, 0, 0}, {0, 0, 0}, &object("Target"), 3, {});
  EXPECT_EQ(coin().Speed(), 3.0f);
}

TEST_F(CoinTweenTest, TargetGoneStopsTheFlightWithoutHarm) {
  int landed = 0;
  coin().Move(0, {0, 0, 0}, {0, 0, 0}, &object("Target"), 4, [&] { ++landed; });
  frames(3);
  scene().destroy(object("Target"));
  // Twelve more frames would have landed the coin, so 30 show that the flight has stopped. The
  // callback does not run.
  frames(30);
  EXPECT_EQ(landed, 0);
  EXPECT_LT(coin().tweenTimer, 1.0f);
}

TEST_F(CoinTweenTest, CoinWithoutAnImageGrowsThenReturnsToThePool) {
  load(R"({"objects": [{"name": "Bare", "active": false, "components": [{"type": "CoinTween"}]},
                       {"name": "Target", "position": [100, 0, 0]}]})");
  frames(1);
  CoinTween& bare = *scene().findByPath("Bare")->getComponent<CoinTween>();
  int landed = 0;
  bare.Move(0, {0, 0, 0}, {0, 0, 0}, &object("Target"), 4, [&] { ++landed; });
  frames(15);
  ASSERT_EQ(landed, 1);
  frames(6);  // 0.1 s into the growth: still showing
  EXPECT_TRUE(bare.gameObject().activeSelf());
  frames(15);
  EXPECT_FALSE(bare.gameObject().activeSelf());
  EXPECT_EQ(bare.transform().localScale().x, 2.0f);
  // Reused: no growth of the last landing is left to change its scale.
  bare.Move(0, {0, 0, 0}, {0, 0, 0}, &object("Target"), 1, {});
  frames(5);
  EXPECT_EQ(bare.transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace sf::game::test
