#include "engine/core/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sf {
namespace {

// A manager plus one float value to animate; every test drives its own frames.
class TweenManagerTest : public ::testing::Test {
 protected:
  Tween& floatTo(float end, float duration) {
    return mgr.to([this] { return value; }, [this](float v) { value = v; }, end, duration);
  }
  // Runs the update that the frame rule skips for tweens created just now.
  void settle() { mgr.update(0.0f, 0.0f); }
  void frame(float dt) { mgr.update(dt, dt); }

  TweenManager mgr;
  float value = 0.0f;
  std::vector<std::string> events;
};

// Rotations are compared as rotations: q and -q are the same one.
bool sameRotation(const Quat& a, const Quat& b, float tol = 1e-4f) { return std::fabs(dot(a, b)) > 1.0f - tol; }

// ---------------------------------------------------------------- easings

TEST(ApplyEase, EveryEasingIsExactAtBothEnds) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutSine, Ease::OutExpo}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(applyEase(e, 0.0f), 0.0f);
    EXPECT_EQ(applyEase(e, 1.0f), 1.0f);
    // Out of range and NaN inputs are clamped, never extrapolated.
    EXPECT_EQ(applyEase(e, -0.5f), 0.0f);
    EXPECT_EQ(applyEase(e, 1.5f), 1.0f);
    EXPECT_EQ(applyEase(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
  }
}

TEST(ApplyEase, CurvesBetweenTheEnds) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},         {Ease::InQuad, 0.5f, 0.25f},     {Ease::InQuad, 0.1f, 0.01f},
      {Ease::OutQuad, 0.5f, 0.75f},         {Ease::OutQuad, 0.1f, 0.19f},    {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::OutExpo, 0.5f, 0.96875f}, {Ease::OutExpo, 0.1f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.ease) << " t=" << c.t);
    EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-6f);
  }
}

// ---------------------------------------------------------------- values

TEST_F(TweenManagerTest, DefaultEasingIsOutQuad) {
  Tween& t = floatTo(10.0f, 1.0f);
  EXPECT_EQ(t.ease(), Ease::OutQuad);
  settle();
  frame(0.5f);
  EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(TweenManagerTest, ReadsTheStartValueOnceWhenCreated) {
  int reads = 0;
  value = 2.0f;
  mgr.to(
         [&] {
           ++reads;
           return value;
         },
         [&](float v) { value = v; }, 4.0f, 1.0f)
      .setEasing(Ease::Linear);
  value = 100.0f;  // changed after the start: the tween does not care
  settle();
  frame(0.5f);
  EXPECT_EQ(reads, 1);
  EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenManagerTest, CompletionWritesTheExactEndThenUpdateThenComplete) {
  value = 3.3f;
  floatTo(0.3f, 0.5f)
      .setEasing(Ease::Linear)
      .onUpdate([&] { events.push_back("update " + std::to_string(value)); })
      .onComplete([&] { events.push_back("complete " + std::to_string(value)); });
  settle();
  frame(0.25f);
  frame(0.25f);
  // 3.3 + (0.3 - 3.3) * 1 is not 0.3 in floats; the end is written as given.
  EXPECT_EQ(value, 0.3f);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "update " + std::to_string(0.3f));
  EXPECT_EQ(events.back(), "complete " + std::to_string(0.3f));
  EXPECT_EQ(mgr.activeCount(), 0u);
}

TEST_F(TweenManagerTest, IntegersRoundAndReachTheirEnds) {
  int money = 2'000'000'000;
  std::vector<int> seen;
  mgr.to([&] { return money; },
         [&](int v) {
           money = v;
           seen.push_back(v);
         },
         std::numeric_limits<int>::max(), 1.0f)
      .setEasing(Ease::Linear);
  settle();
  frame(0.5f);
  EXPECT_EQ(money, 2'073'741'824);  // halfway between the two, exactly
  frame(0.5f);
  EXPECT_EQ(money, std::numeric_limits<int>::max());

  int small = 0;
  mgr.to([&] { return small; }, [&](int v) { small = v; }, 3, 1.0f).setEasing(Ease::Linear);
  settle();
  frame(0.5f);
  EXPECT_EQ(small, 2);  // 1.5 rounds away from zero
  mgr.to([&] { return small; }, [&](int v) { small = v; }, -3, 1.0f).setEasing(Ease::Linear);
  settle();
  frame(0.5f);
  EXPECT_EQ(small, -1);  // 2 -> -3 halfway is -0.5, away from zero
}

TEST_F(TweenManagerTest, KindFollowsTheGetterNotTheEndLiteral) {
  // End values written as integer literals must not turn float tweens into
  // rounding integer ones.
  float x = 0.0f;
  int n = 0;
  mgr.to([&] { return x; }, [&](float v) { x = v; }, 1, 1.0f).setEasing(Ease::Linear);
  mgr.to([&] { return n; }, [&](int v) { n = v; }, 4, 1.0f).setEasing(Ease::Linear);
  const std::function<float()> get = [&] { return value; };
  const std::function<void(float)> set = [&](float v) { value = v; };
  mgr.to(get, set, -20, 1.0f).setEasing(Ease::Linear);
  settle();
  frame(0.3f);
  EXPECT_FLOAT_EQ(x, 0.3f);
  EXPECT_EQ(n, 1);  // 1.2 rounded
  EXPECT_FLOAT_EQ(value, -6.0f);
  frame(0.2f);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_EQ(n, 2);
  EXPECT_FLOAT_EQ(value, -10.0f);
}

TEST_F(TweenManagerTest, VectorsAndColoursMoveEveryComponent) {
  Vec3 v{1, 2, 3};
  Color c{1, 1, 1, 0};
  mgr.to([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{3, 0, 3}, 1.0f).setEasing(Ease::Linear);
  mgr.to([&] { return c; }, [&](Color x) { c = x; }, Color{0, 0.5f, 1, 1}, 1.0f).setEasing(Ease::Linear);
  settle();
  frame(0.5f);
  EXPECT_EQ(v, (Vec3{2, 1, 3}));
  EXPECT_EQ(c, (Color{0.5f, 0.75f, 1, 0.5f}));
  frame(0.5f);
  EXPECT_EQ(v, (Vec3{3, 0, 3}));
  EXPECT_EQ(c, (Color{0, 0.5f, 1, 1}));
}

TEST_F(TweenManagerTest, MissingGetterOrSetterIsHarmless) {
  mgr.to(
         nullptr, [&](float v) { value = v; }, 8.0f, 1.0f)
      .setEasing(Ease::Linear);
  mgr.to([&] { return value; }, nullptr, 8.0f, 1.0f).onComplete([&] { events.push_back("done"); });
  settle();
  frame(0.5f);
  EXPECT_FLOAT_EQ(value, 4.0f);  // a missing getter starts from zero
  frame(0.5f);
  EXPECT_EQ(value, 8.0f);
  EXPECT_EQ(events, std::vector<std::string>{"done"});
}

// ---------------------------------------------------------------- rotation

class TweenRotationTest : public TweenManagerTest {
 protected:
  Tween& rotate(Vec3 from, Vec3 to, float duration) {
    rot = Quat::fromEuler(from);
    return mgr.rotateTo([this] { return rot; }, [this](Quat q) { rot = q; }, to, duration).setEasing(Ease::Linear);
  }
  Quat rot;
};

TEST_F(TweenRotationTest, TurnsTheShorterWayAroundEachAxis) {
  struct Case {
    Vec3 from, to;
    Vec3 quarter, half;  // expected Euler angles a quarter and half of the way
  };
  const Case cases[] = {
      // 350 -> 10 passes through 0, not 180.
      {{0, 0, 350}, {0, 0, 10}, {0, 0, 355}, {0, 0, 0}},
      // 0 -> -140 turns backwards by 140 rather than forwards by 220.
      {{0, 0, 0}, {0, 0, -140}, {0, 0, -35}, {0, 0, -70}},
      // -90 -> -130 (read back as 270 -> 230) stays a 40 degree turn.
      {{0, 0, -90}, {0, 0, -130}, {0, 0, -100}, {0, 0, -110}},
      // Several axes at once, each the shorter way.
      {{10, 350, 0}, {350, 10, 40}, {5, 355, 10}, {0, 0, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to z=" << c.to.z);
    rotate(c.from, c.to, 1.0f);
    settle();
    frame(0.25f);
    EXPECT_TRUE(sameRotation(rot, Quat::fromEuler(c.quarter)));
    frame(0.25f);
    EXPECT_TRUE(sameRotation(rot, Quat::fromEuler(c.half)));
    frame(0.5f);
    EXPECT_EQ(rot, Quat::fromEuler(c.to));  // exact end
  }
}

TEST_F(TweenRotationTest, LongWayRoundIsNeverTaken) {
  // The long way from 0 to -140 would pass +110 halfway.
  rotate({0, 0, 0}, {0, 0, -140}, 1.0f);
  settle();
  frame(0.5f);
  EXPECT_FALSE(sameRotation(rot, Quat::fromEuler({0, 0, 110})));
  EXPECT_NEAR(wrap180(rot.euler().z), -70.0f, 1e-3f);
}

// ---------------------------------------------------------------- time

TEST_F(TweenManagerTest, FrameRuleCompletesInTheFirstFrameAtOrAfterTheDuration) {
  // A little frame loop: the time advances, the hooks run, then the tweens.
  double time = 0.0;
  int frameNo = 0;
  double completedAt = -1.0;
  double chainedAt = -1.0;
  auto runFrame = [&](float dt, const std::function<void()>& hooks) {
    ++frameNo;
    time += dt;
    if (hooks) hooks();
    mgr.update(dt, dt);
  };
  runFrame(0.25f, nullptr);
  runFrame(0.25f, [&] {
    // Created at time 0.5, duration 1: done in the first frame with time >= 1.5.
    floatTo(1.0f, 1.0f).onComplete([&] {
      completedAt = time;
      // Chained at 1.5 with duration 0.5: done at 2.0.
      floatTo(2.0f, 0.5f).onComplete([&] { chainedAt = time; });
    });
  });
  EXPECT_EQ(value, 0.0f);  // not advanced by the update of the frame that made it
  for (int i = 0; i < 8; ++i) runFrame(0.25f, nullptr);
  EXPECT_EQ(completedAt, 1.5);
  EXPECT_EQ(chainedAt, 2.0);
  EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenManagerTest, CompletesAfterTheFramesThatAddUpToItsDuration) {
  struct Case {
    float duration;
    float dt;
    int frames;
  };
  const Case cases[] = {
      // 3 x 0.1f sums to just under 0.3f: the end is reached in the fourth frame,
      // exactly as a timed call of 0.3 s would be.
      {0.3f, 0.1f, 4}, {0.2f, 1.0f / 60.0f, 12}, {70.0f, 1.0f / 60.0f, 4200}, {0.5f, 0.3f, 2}, {1.0f, 0.25f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.dt);
    int frames = 0;
    bool done = false;
    floatTo(1.0f, c.duration).onComplete([&] { done = true; });
    settle();
    while (!done && frames < 100000) {
      frame(c.dt);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(TweenManagerTest, TweenStartedInACallbackWaitsForTheNextUpdate) {
  float other = 0.0f;
  int otherUpdates = 0;
  bool started = false;
  floatTo(1.0f, 1.0f).onUpdate([&] {
    if (!started) {
      started = true;
      mgr.to([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f).setEasing(Ease::Linear).onUpdate([&] {
        ++otherUpdates;
      });
    }
  });
  settle();
  frame(0.25f);  // starts the second tween from inside the callback
  EXPECT_EQ(otherUpdates, 0);
  EXPECT_EQ(other, 0.0f);
  frame(0.25f);
  EXPECT_EQ(otherUpdates, 1);
  EXPECT_FLOAT_EQ(other, 0.25f);  // a full frame's delta, not two
}

TEST_F(TweenManagerTest, ZeroTimeScaleFreezesOnlyScaledTweens) {
  float ui = 0.0f;
  floatTo(10.0f, 1.0f).setEasing(Ease::Linear).onUpdate([&] { events.push_back("scaled"); });
  mgr.to([&] { return ui; }, [&](float v) { ui = v; }, 10.0f, 1.0f).setEasing(Ease::Linear).setIgnoreTimeScale();
  settle();
  mgr.update(0.0f, 0.5f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_TRUE(events.empty());  // frozen: no write and no callback
  EXPECT_FLOAT_EQ(ui, 5.0f);
  // Negative and non-finite deltas count as no time either.
  mgr.update(-1.0f, 0.0f);
  mgr.update(std::numeric_limits<float>::quiet_NaN(), 0.0f);
  mgr.update(std::numeric_limits<float>::infinity(), 0.0f);
  EXPECT_EQ(value, 0.0f);
  mgr.update(0.5f, 0.0f);
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_EQ(mgr.activeCount(), 2u);
}

TEST_F(TweenManagerTest, ZeroOrNegativeDurationCompletesAtTheFirstUpdate) {
  for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(duration);
    events.clear();
    value = 0.0f;
    // Even endless loops end: a play of no length cannot repeat.
    floatTo(5.0f, duration)
        .setLoopCount(-1, LoopType::Yoyo)
        .onUpdate([&] { events.push_back("update " + std::to_string(value)); })
        .onComplete([&] { events.push_back("complete"); });
    EXPECT_EQ(value, 0.0f);
    frame(0.1f);  // the frame that created it: not yet
    EXPECT_TRUE(events.empty());
    frame(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"update " + std::to_string(5.0f), "complete"}));
    frame(0.1f);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(mgr.activeCount(), 0u);
  }
}

// ---------------------------------------------------------------- loops

TEST_F(TweenManagerTest, YoyoPlaysBackAndForthAndCompletesAfterTheLastPlay) {
  std::vector<float> seen;
  int completes = 0;
  floatTo(10.0f, 1.0f)
      .setEasing(Ease::Linear)
      .setLoopCount(3, LoopType::Yoyo)
      .onUpdate([&] { seen.push_back(value); })
      .onComplete([&] { ++completes; });
  settle();
  for (int i = 0; i < 6; ++i) frame(0.5f);
  EXPECT_EQ(seen, (std::vector<float>{5, 10, 5, 0, 5, 10}));
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(mgr.activeCount(), 0u);
}

TEST_F(TweenManagerTest, YoyoWithAnEvenCountEndsAtTheStart) {
  value = 2.0f;
  floatTo(10.0f, 1.0f).setLoopCount(2, LoopType::Yoyo);
  settle();
  frame(1.5f);
  frame(1.0f);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(mgr.activeCount(), 0u);
}

TEST_F(TweenManagerTest, LoopsCarryOvershootAndEaseEachPlay) {
  struct Case {
    LoopType type;
    Ease ease;
    float dt;
    float expected;  // after one frame of dt, duration 1, 0 -> 10, endless
  };
  const Case cases[] = {
      {LoopType::Restart, Ease::Linear, 1.25f, 2.5f},    // second play, a quarter in
      {LoopType::Yoyo, Ease::Linear, 1.25f, 7.5f},       // coming back, a quarter in
      {LoopType::Yoyo, Ease::OutQuad, 1.5f, 2.5f},       // back play eased: 10 - 10 * 0.75
      {LoopType::Yoyo, Ease::Linear, 3.25f, 7.5f},       // three plays passed in one frame
      {LoopType::Yoyo, Ease::Linear, 4.25f, 2.5f},       // four plays passed: forwards again
      {LoopType::Restart, Ease::Linear, 1000.5f, 5.0f},  // a long frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt=" << c.dt);
    mgr.killAll();
    value = 0.0f;
    floatTo(10.0f, 1.0f).setEasing(c.ease).setLoopCount(-1, c.type);
    settle();
    frame(c.dt);
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(mgr.activeCount(), 1u);
  }
}

TEST_F(TweenManagerTest, RestartLoopsCountTotalPlays) {
  int completes = 0;
  floatTo(10.0f, 1.0f).setEasing(Ease::Linear).setLoopCount(2).onComplete([&] { ++completes; });
  settle();
  frame(0.75f);
  EXPECT_FLOAT_EQ(value, 7.5f);
  frame(0.75f);
  EXPECT_FLOAT_EQ(value, 5.0f);  // jumped back to the start, carried 0.5
  EXPECT_EQ(completes, 0);
  frame(0.75f);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenManagerTest, ForeverLoopsRunUntilKilled) {
  int completes = 0;
  Tween& t = floatTo(1.0f, 0.3f).setLoopCount(-1, LoopType::Yoyo).onComplete([&] { ++completes; });
  TweenId id = t.id();
  settle();
  for (int i = 0; i < 1000; ++i) {
    frame(0.017f);
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
  }
  frame(1e30f);  // absurd frames neither hang nor end it
  frame(std::numeric_limits<float>::max());
  EXPECT_TRUE(mgr.isActive(id));
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(mgr.kill(id, true));
  EXPECT_EQ(value, 1.0f);  // an endless tween completes at its end value
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(mgr.isActive(id));
}

// ---------------------------------------------------------------- kills

TEST_F(TweenManagerTest, KillByTargetStopsWhereItStandsWithoutCallbacks) {
  constexpr TweenTarget kCharacter = 42;
  float free = 0.0f;
  floatTo(10.0f, 1.0f)
      .setEasing(Ease::Linear)
      .setTarget(kCharacter)
      .onUpdate([&] { events.push_back("u"); })
      .onComplete([&] { events.push_back("c"); });
  Vec3 scale{1, 1, 1};
  mgr.to([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3{}, 1.0f).setTarget(kCharacter);
  mgr.to([&] { return free; }, [&](float v) { free = v; }, 1.0f, 1.0f);  // no target
  mgr.to([&] { return free; }, [&](float v) { free = v; }, 1.0f, 1.0f).setTarget(7);
  settle();
  frame(0.5f);
  events.clear();
  EXPECT_EQ(mgr.countForTarget(kCharacter), 2);
  EXPECT_EQ(mgr.kill(TweenTarget{0}), 0);  // no target is not a target
  EXPECT_EQ(mgr.countForTarget(0), 0);
  EXPECT_EQ(mgr.kill(kCharacter), 2);
  EXPECT_EQ(mgr.countForTarget(kCharacter), 0);
  EXPECT_EQ(mgr.activeCount(), 2u);
  frame(1.0f);
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(mgr.kill(kCharacter), 0);
  EXPECT_EQ(free, 1.0f);  // the others ran to their end
}

TEST_F(TweenManagerTest, KillWithCompleteJumpsToTheEndAndRunsCallbacks) {
  constexpr TweenTarget kPanel = 9;
  floatTo(10.0f, 1.0f)
      .setTarget(kPanel)
      .setLoopCount(3, LoopType::Yoyo)
      .onUpdate([&] { events.push_back("update " + std::to_string(value)); })
      .onComplete([&] { events.push_back("complete"); });
  settle();
  frame(0.5f);
  events.clear();
  EXPECT_EQ(mgr.kill(kPanel, true), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"update " + std::to_string(10.0f), "complete"}));
  frame(1.0f);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenManagerTest, KillByIdReportsWhetherItWasRunning) {
  TweenId a = floatTo(1.0f, 1.0f).id();
  TweenId b = floatTo(1.0f, 0.1f).id();
  EXPECT_NE(a, b);
  EXPECT_FALSE(mgr.isActive(TweenId::None));
  EXPECT_FALSE(mgr.kill(TweenId::None));
  settle();
  frame(0.2f);  // b finished
  EXPECT_TRUE(mgr.isActive(a));
  EXPECT_FALSE(mgr.isActive(b));
  EXPECT_FALSE(mgr.kill(b));
  EXPECT_TRUE(mgr.kill(a));
  EXPECT_FALSE(mgr.kill(a));
  EXPECT_EQ(mgr.activeCount(), 0u);
  // Ids are not reused when storage is.
  TweenId c = floatTo(1.0f, 1.0f).id();
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_TRUE(mgr.isActive(c));
  EXPECT_FALSE(mgr.isActive(a));
}

// ---------------------------------------------------------------- callbacks

TEST_F(TweenManagerTest, CallbackMayKillItsOwnTween) {
  int updates = 0;
  int completes = 0;
  Tween& t = floatTo(1.0f, 1.0f).onComplete([&] { ++completes; });
  TweenId id = t.id();
  t.onUpdate([&, id] {
    ++updates;
    mgr.kill(id);
  });
  settle();
  frame(2.0f);  // completes this frame, but the update callback kills it first
  frame(1.0f);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(mgr.activeCount(), 0u);
}

TEST_F(TweenManagerTest, CallbackKillingALaterTweenStopsItThisFrame) {
  float other = 0.0f;
  TweenId second = TweenId::None;
  floatTo(1.0f, 1.0f).onUpdate([&] { mgr.kill(second); });
  second = mgr.to([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
               .onUpdate([&] { events.push_back("second"); })
               .id();
  settle();
  frame(0.5f);
  EXPECT_EQ(other, 0.0f);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(mgr.isActive(second));
}

TEST_F(TweenManagerTest, CompletingKillDoesNotReachTweensItsCallbacksStart) {
  constexpr TweenTarget kProp = 5;
  floatTo(1.2f, 0.2f).setTarget(kProp).onComplete([&] {
    events.push_back("first done");
    floatTo(1.0f, 0.1f).setTarget(kProp).onComplete([&] { events.push_back("second done"); });
  });
  settle();
  EXPECT_EQ(mgr.kill(kProp, true), 1);
  EXPECT_EQ(value, 1.2f);
  EXPECT_EQ(mgr.countForTarget(kProp), 1);
  settle();
  frame(0.1f);
  EXPECT_EQ(events, (std::vector<std::string>{"first done", "second done"}));
  EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenManagerTest, CallbackCompletingItsOwnTargetRunsCompletionOnce) {
  constexpr TweenTarget kSelf = 3;
  int completes = 0;
  floatTo(10.0f, 1.0f).setTarget(kSelf).onUpdate([&] { mgr.kill(kSelf, true); }).onComplete([&] { ++completes; });
  settle();
  frame(0.25f);
  frame(1.0f);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(completes, 1);

  // The same from the final update callback of a tween that is ending anyway.
  completes = 0;
  int kills = -1;
  floatTo(2.0f, 0.5f).setTarget(kSelf).onUpdate([&] { kills = mgr.kill(kSelf, true); }).onComplete([&] {
    ++completes;
  });
  settle();
  frame(1.0f);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenManagerTest, KillAllInsideACallbackKeepsTweensStartedAfterIt) {
  float later = 0.0f;
  floatTo(1.0f, 1.0f).onUpdate([&] {
    events.push_back("first");
    mgr.killAll();
    mgr.to([&] { return later; }, [&](float v) { later = v; }, 1.0f, 0.5f);
  });
  floatTo(1.0f, 1.0f).onUpdate([&] { events.push_back("second"); });
  settle();
  frame(0.5f);
  EXPECT_EQ(events, std::vector<std::string>{"first"});
  EXPECT_EQ(mgr.activeCount(), 1u);
  frame(0.5f);
  EXPECT_EQ(later, 1.0f);
}

TEST_F(TweenManagerTest, CallbackMayReplaceItsOwnCallbacksAndNestedUpdatesDoNothing) {
  Tween* self = nullptr;
  Tween& t = floatTo(1.0f, 1.0f).setEasing(Ease::Linear);
  self = &t;
  t.onUpdate([&] {
    events.push_back("old");
    mgr.update(10.0f, 10.0f);  // ignored: already updating
    self->onUpdate([&] { events.push_back("new"); });
  });
  settle();
  frame(0.25f);
  frame(0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"old", "new"}));
  EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenManagerTest, SetUpReferencesStayValidWhileManyAreCreated) {
  std::vector<Tween*> made;
  std::vector<float> values(200, 0.0f);
  for (std::size_t i = 0; i < values.size(); ++i) {
    made.push_back(&mgr.to([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1.0f, 1.0f));
  }
  for (Tween* t : made) t->setEasing(Ease::Linear).setTarget(11);
  EXPECT_EQ(mgr.countForTarget(11), 200);
  settle();
  frame(0.5f);
  for (float v : values) ASSERT_FLOAT_EQ(v, 0.5f);
}

// ---------------------------------------------------------------- global

TEST(TweenGlobal, InstalledManagerIsUsedUntilRemoved) {
  TweenManager& builtIn = tweens();
  TweenManager mine;
  setTweens(&mine);
  EXPECT_EQ(&tweens(), &mine);
  float v = 0.0f;
  tweens().to([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.0f);
  EXPECT_EQ(mine.activeCount(), 1u);
  setTweens(nullptr);
  EXPECT_EQ(&tweens(), &builtIn);
}

}  // namespace
}  // namespace sf
