// The launch: step times derived from the rise time, the sky's exposure, the
// stars' fades, the smoke, the camera hand-over and the backdrop.

#include <cmath>
#include <map>
#include <optional>

#include "run_fixture.h"

namespace sf::game::test {
namespace {

// Small frames, so that each step is seen within a frame of its moment.
constexpr float kFine = 1.0f / 256.0f;

class LaunchTest : public RunTest {
 protected:
  void launch(float riseTime, float height = 12.0f) {
    load();
    pc().firstRiseTime = riseTime;
    data_->firstFlyHeight = height;
    start_ = now();
    logLines_.clear();
    pc().FirstFly();
  }
  double since() const { return now() - start_; }
  SpriteRenderer& stars() { return *comp<SpriteRenderer>("stars"); }
  GameObject& smoke() { return *byId("smoke"); }

  double start_ = 0.0;
};

// When each launch step first shows, seconds after the call.
struct StepTimes {
  std::optional<double> riseTurn, speedSample, starsInStart, starsInEnd, skyBack, starsOutStart, starsOutEnd, smokeOut,
      flightCam, launchEnd;
};

StepTimes watchLaunch(LaunchTest& t, PlayerController& pc, SpriteRenderer& stars, GameObject& smoke,
                      VirtualCamera& followCam, double until, const std::function<double()>& since,
                      const std::function<void()>& frame, const std::function<float()>& exposure,
                      const std::function<bool()>& riseLogged) {
  StepTimes s;
  float lastExposure = exposure();
  bool starsFull = false;
  auto mark = [&](std::optional<double>& slot, bool cond) {
    if (cond && !slot) slot = since();
  };
  while (since() < until) {
    frame();
    const float a = stars.color.a;
    const float e = exposure();
    mark(s.riseTurn, riseLogged());
    mark(s.speedSample, pc.horizontalSpeed != 0.0f);
    mark(s.starsInStart, a > 0.0f && !starsFull);
    if (a == 1.0f) {
      mark(s.starsInEnd, true);
      starsFull = true;
    }
    mark(s.starsOutStart, starsFull && a < 1.0f);
    mark(s.starsOutEnd, s.starsOutStart.has_value() && a == 0.0f);
    mark(s.skyBack, e > lastExposure);
    mark(s.smokeOut, smoke.localScale().x < 1.0f);
    mark(s.flightCam, followCam.priority == 100);
    mark(s.launchEnd, pc.isStartFly);
    lastExposure = e;
    (void)t;
  }
  return s;
}

TEST_F(LaunchTest, StepTimesFollowTheRiseTime) {
  struct Case {
    float T;
    double riseTurn, speedSample, starsIn, starsInEnd, skyBack, starsOut, starsOutEnd, smokeOut, launchEnd;
  };
  // With T = 3 the stars fade out from 3.0 s to 5.0 s; with T = 5 from 5.4 s
  // (after the sky step at 5.0 s) for 4 s.
  for (Case c : {Case{3, 0.05, 0.1, 0.5, 2.5, 3.0, 3.0, 5.0, 6.0, 6.5},
                 Case{5, 0.05, 0.1, 0.5, 2.5, 5.0, 5.4, 9.4, 10.0, 10.5}}) {
    SCOPED_TRACE(c.T);
    launch(c.T);
    body()->setVelocity({7, 0, 0});
    body()->setUseGravity(false);
    StepTimes s = watchLaunch(
        *this, pc(), stars(), smoke(), *comp<VirtualCamera>("followCam"), 2.0 * c.T + 1.0, [this] { return since(); },
        [this] { engine_->runFrame(kFine); }, [this] { return exposure(); },
        [this] {
          for (auto& l : logLines_)
            if (l.second.rfind("初始Y轴飞行速度：", 0) == 0) return true;
          return false;
        });
    // A timed step acts in the first frame at or after its moment; a tween
    // it starts shows one frame later.
    const double tol = 3.0 * kFine;
    auto near = [&](const std::optional<double>& got, double want, const char* what) {
      ASSERT_TRUE(got.has_value()) << what;
      EXPECT_GE(*got, want - 1e-9) << what;
      EXPECT_LE(*got, want + tol) << what;
    };
    near(s.riseTurn, c.riseTurn, "rise turn");
    near(s.speedSample, c.speedSample, "speed sample");
    near(s.starsInStart, c.starsIn, "stars in");
    near(s.starsInEnd, c.starsInEnd, "stars fully in");
    near(s.skyBack, c.skyBack, "sky back");
    near(s.starsOutStart, c.starsOut, "stars out");
    near(s.starsOutEnd, c.starsOutEnd, "stars gone");
    near(s.smokeOut, c.smokeOut, "smoke out");
    near(s.flightCam, c.smokeOut, "flight camera");
    near(s.launchEnd, c.launchEnd, "launch end");
    EXPECT_FALSE(smoke().activeSelf());
    EXPECT_TRUE(byId("line")->activeSelf());
  }
}

TEST_F(LaunchTest, ExposureRuns16To09To16WhateverTheMaterialHeld) {
  load();
  engine_->scene().material("sky")->setFloat("_Exposure", 0.25f);
  pc().firstRiseTime = 2.0f;
  pc().FirstFly();
  // A tween started between frames is first advanced in the second frame.
  frames(1, kFine);
  float lowest = 10.0f, highest = 0.0f;
  while (now() < 5.0) {
    engine_->runFrame(kFine);
    lowest = std::min(lowest, exposure());
    highest = std::max(highest, exposure());
  }
  // The first tween ends on 0.9 in the update in which the second starts from
  // 0.9, so a frame sees at most one small step above it.
  EXPECT_GE(lowest, 0.9f);
  EXPECT_LT(lowest, 0.901f);
  EXPECT_LE(highest, 1.6f);
  EXPECT_GT(highest, 1.59f);  // the first write is a step of the way down from 1.6
  EXPECT_EQ(exposure(), 1.6f);
}

TEST_F(LaunchTest, ImmediatePartPushesShowsSmokeAndBackdrop) {
  launch(3.0f);
  EXPECT_TRUE(pc().isFirestFlying);
  EXPECT_TRUE(smoke().activeSelf());
  EXPECT_TRUE(byId("fakeBackground")->activeSelf());
  EXPECT_FALSE(pc().isStartFly);
  body()->setUseGravity(false);
  frames(1, 0.02f);
  // firstFlyForce (100, 200, 0) x flyRatio 2 for one step of 0.02 s, mass 1.
  const Vec3 v = body()->velocity();
  EXPECT_NEAR(v.x, 4.0f, 1e-3f);
  EXPECT_NEAR(v.y, 8.0f, 1e-3f);
}

TEST_F(LaunchTest, RiseTurnLogsTheVerticalSpeedAndTurnsInTwoStages) {
  launch(3.0f);
  body()->setUseGravity(false);
  frames(1, 0.02f);
  body()->setVelocity({5, 9.8f, 0});  // a rise time of exactly 1 s
  advance(0.05, 0.02f);
  EXPECT_TRUE(logged("初始Y轴飞行速度：9.8"));
  // 0.05 + 1 s: the first stage has reached -90; then -130 another second later.
  advance(1.05, 0.02f);
  EXPECT_LT(angleGap(pitch(), -90.0f), 12.0f);
  advance(1.1, 0.02f);
  EXPECT_LT(angleGap(pitch(), -130.0f), 0.01f);
}

TEST_F(LaunchTest, ADiveDuringTheRiseStopsOnlyTheCharactersTurn) {
  launch(3.0f);
  body()->setUseGravity(false);
  frames(1, 0.02f);
  body()->setVelocity({5, 20, 0});
  advance(0.1, 0.02f);
  ASSERT_EQ(countForTarget(), 1);
  player().setPosition({10, 0.5f, 0});  // low: the dive adds no turn of its own
  pc().canDive = true;
  engine_->input().pressPointer({1, 1});
  frames(1, 0.02f);
  EXPECT_EQ(countForTarget(), 0);
  // The sky, the stars and the backdrop carry on.
  advance(2.5, 0.02f);
  EXPECT_EQ(comp<SpriteRenderer>("stars")->color.a, 1.0f);
  EXPECT_EQ(exposure() > 0.9f, true);
  EXPECT_LT(byId("fakeBackground")->child(0)->localPosition().x, 0.0f);
}

TEST_F(LaunchTest, BackdropSinksToMinusHeightAndReturnsToItsOwnHeight) {
  launch(3.0f, 12.0f);
  GameObject& bg = *byId("fakeBackground");
  body()->setUseGravity(false);
  body()->setVelocity({0, 0, 0});
  player().setPosition({100, 5, 0});
  frames(1, 0.02f);
  // The backdrop stays 15 ahead of the character, at its own Y and Z.
  EXPECT_NEAR(player().position().x, 100.0f, 0.1f);
  EXPECT_FLOAT_EQ(bg.position().x, player().position().x + 15.0f);
  EXPECT_FLOAT_EQ(bg.position().z, 3.0f);
  advance(3.0, 0.02f);
  EXPECT_NEAR(bg.position().y, -12.0f, 0.01f);  // absolute, not by 12
  EXPECT_FLOAT_EQ(bg.child(0)->localPosition().x, -20.0f);
  advance(2.8, 0.02f);
  EXPECT_FLOAT_EQ(bg.position().y, 2.0f);
}

TEST_F(LaunchTest, ASecondCallLaunchesAgain) {
  launch(3.0f);
  body()->setUseGravity(false);
  frames(1, 0.02f);
  pc().FirstFly();
  frames(1, 0.02f);
  EXPECT_NEAR(body()->velocity().x, 8.0f, 1e-3f);
}

TEST_F(LaunchTest, StarsOutBeforeTheFadeInEndsBothWrite) {
  // T = 2: the stars-out step is at 1.8 s, before the fade-in ends at 2.5 s.
  launch(2.0f);
  body()->setUseGravity(false);
  advance(1.8 + 0.1, kFine);
  const float mid = comp<SpriteRenderer>("stars")->color.a;
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 1.0f);
  // The fade-in's last write (1 at 2.5 s) comes before the fade-out ends at 2.8 s.
  advance(1.2, kFine);
  EXPECT_EQ(comp<SpriteRenderer>("stars")->color.a, 0.0f);
}

}  // namespace
}  // namespace sf::game::test
