#include "engine/core/frame_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sf {
namespace {

// The scene's default step, as the engine passes it on (a float widened).
const double kStep = static_cast<double>(0.02f);

struct Sequence {
  const char* name;
  std::vector<double> deltas;  // real seconds per frame
  double timeScale;
  std::vector<int> steps;  // expected steps per frame
};

class FrameTimingSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(FrameTimingSequences, StepsPerFrame) {
  const Sequence& c = GetParam();
  FrameTiming timing;
  timing.setStep(kStep);
  std::vector<int> steps;
  double scaled = 0.0;
  int total = 0;
  for (double d : c.deltas) {
    const FrameTiming::Frame f = timing.advance(d, c.timeScale);
    steps.push_back(f.steps);
    total += f.steps;
    scaled += f.delta;
    EXPECT_DOUBLE_EQ(f.delta, d * c.timeScale);
    EXPECT_EQ(f.skipped, 0.0);
    EXPECT_GE(f.fraction, 0.0);
    EXPECT_LT(f.fraction, 1.0);
    EXPECT_DOUBLE_EQ(f.fraction, timing.backlog() / kStep);
  }
  EXPECT_EQ(steps, c.steps);
  // Nothing is lost: the steps run plus the backlog are the scaled time.
  EXPECT_NEAR(total * kStep + timing.backlog(), scaled, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    FixedAndWallTime, FrameTimingSequences,
    ::testing::Values(
        // 1/50 s frames stay on the 0.02 s steps despite rounding.
        Sequence{"fps50", std::vector<double>(8, 1.0 / 50.0), 1.0, {1, 1, 1, 1, 1, 1, 1, 1}},
        // 1/60 s frames: five steps in every six frames.
        Sequence{"fps60", std::vector<double>(12, 1.0 / 60.0), 1.0, {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
        // 1/30 s frames: one or two steps.
        Sequence{"fps30", std::vector<double>(6, 1.0 / 30.0), 1.0, {1, 2, 2, 1, 2, 2}},
        // Wall time: uneven frames carry their remainder to the next.
        Sequence{"wall", {0.016, 0.018, 0.05, 0.001, 0.1, 0.0}, 1.0, {0, 1, 3, 0, 5, 0}},
        // Time scale 0 runs no step whatever the frame length.
        Sequence{"frozen", {0.1, 0.1, 0.1}, 0.0, {0, 0, 0}},
        // Time scale 2 runs twice the steps.
        Sequence{"double", std::vector<double>(4, 1.0 / 50.0), 2.0, {2, 2, 2, 2}}),
    [](const ::testing::TestParamInfo<Sequence>& i) { return std::string(i.param.name); });

// A frame longer than the cap is played as maxSteps steps of real time; the
// rest is skipped by every clock, so the scaled delta matches the steps.
struct LongFrame {
  const char* name;
  double delta;
  double timeScale;
  int maxSteps;
  int steps;
  double played;   // scaled seconds
  double skipped;  // real seconds
};

class FrameTimingCap : public ::testing::TestWithParam<LongFrame> {};

TEST_P(FrameTimingCap, LongFramesAreCut) {
  const LongFrame& c = GetParam();
  FrameTiming timing;
  timing.setStep(kStep);
  timing.setMaxSteps(c.maxSteps);
  const FrameTiming::Frame f = timing.advance(c.delta, c.timeScale);
  EXPECT_EQ(f.steps, c.steps);
  EXPECT_NEAR(f.delta, c.played, 1e-9);
  EXPECT_NEAR(f.skipped, c.skipped, 1e-9);
  EXPECT_LT(timing.backlog(), kStep);
  // The next ordinary frame plays as if the long one had been short.
  const FrameTiming::Frame next = timing.advance(1.0 / 50.0, c.timeScale);
  EXPECT_EQ(next.skipped, 0.0);
  EXPECT_NEAR(next.delta, c.timeScale / 50.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cap, FrameTimingCap,
                         ::testing::Values(
                             // An app resumed after 10 s: 10 steps (0.2 s), not 500.
                             LongFrame{"tenSeconds", 10.0, 1.0, FrameTiming::kDefaultMaxSteps, 10, 10 * kStep,
                                       10.0 - 10 * kStep},
                             LongFrame{"tenSecondsCapThree", 10.0, 1.0, 3, 3, 3 * kStep, 10.0 - 3 * kStep},
                             // At the cap exactly nothing is skipped.
                             LongFrame{"atTheCap", 10 * kStep, 1.0, 10, 10, 10 * kStep, 0.0},
                             // Under the cap the frame is played in full.
                             LongFrame{"underTheCap", 0.15, 1.0, 10, 7, 0.15, 0.0},
                             // The cap is real time: at time scale 2 the capped frame runs twice the steps.
                             LongFrame{"tenSecondsScaleTwo", 10.0, 2.0, 10, 20, 20 * kStep, 10.0 - 10 * kStep},
                             // Frozen: the frame is cut, and still no step runs.
                             LongFrame{"tenSecondsFrozen", 10.0, 0.0, 10, 0, 0.0, 10.0 - 10 * kStep}),
                         [](const ::testing::TestParamInfo<LongFrame>& i) { return std::string(i.param.name); });

TEST(FrameTiming, BadInputPlaysNothingAndKeepsTheSettings) {
  FrameTiming timing;
  timing.setStep(kStep);
  timing.advance(0.01, 1.0);
  const double backlog = timing.backlog();
  for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const FrameTiming::Frame f = timing.advance(bad, 1.0);
    EXPECT_EQ(f.steps, 0);
    EXPECT_EQ(f.delta, 0.0);
    const FrameTiming::Frame g = timing.advance(0.0, bad);
    EXPECT_EQ(g.steps, 0);
  }
  EXPECT_EQ(timing.backlog(), backlog);
  timing.setStep(0.0);
  timing.setStep(-1.0);
  EXPECT_EQ(timing.step(), kStep);
  timing.setMaxSteps(0);
  EXPECT_EQ(timing.maxSteps(), 1);
}

}  // namespace
}  // namespace sf
