// Frame pacing: nothing to do where the swaps wait for the display, a sleep
// out of each period where they do not, never a debt of more than a period.

#include "engine/frontend/frame_pacer.h"

#include <gtest/gtest.h>

namespace sf::frontend {
namespace {

TEST(FramePacer, WithoutVsyncEachFrameWaitsOutThePeriod) {
  FramePacer p(50.0, false);
  EXPECT_TRUE(p.limiting());
  EXPECT_DOUBLE_EQ(p.period(), 0.02);
  EXPECT_DOUBLE_EQ(p.beginFrame(10.0), 0.0);  // the first frame at once
  // A frame that took 5 ms sleeps the other 15 ms.
  EXPECT_NEAR(p.beginFrame(10.005), 0.015, 1e-9);
  // One that came 10 ms late goes at once, and the next keeps the cadence.
  EXPECT_DOUBLE_EQ(p.beginFrame(10.05), 0.0);
  EXPECT_NEAR(p.beginFrame(10.055), 0.005, 1e-9);
  // Far behind (a long frame): no catching up with a burst of frames.
  EXPECT_DOUBLE_EQ(p.beginFrame(11.0), 0.0);
  EXPECT_NEAR(p.beginFrame(11.001), 0.019, 1e-9);
  // After a trip away the next frame is due at once.
  p.restart();
  EXPECT_DOUBLE_EQ(p.beginFrame(20.0), 0.0);
}

TEST(FramePacer, VsyncThatIsKeptNeedsNoLimiter) {
  FramePacer p(60.0, true);
  double t = 0;
  for (int i = 0; i <= FramePacer::kProbeFrames; ++i) {
    EXPECT_DOUBLE_EQ(p.beginFrame(t), 0.0);
    t += 1.0 / 60.0;  // the swap waited for the display
    p.frameShown(t);
  }
  EXPECT_FALSE(p.limiting());
  EXPECT_DOUBLE_EQ(p.beginFrame(t), 0.0);
}

TEST(FramePacer, VsyncThatIsAcceptedButNotKeptIsLimited) {
  FramePacer p(60.0, true);
  double t = 0;
  for (int i = 0; i <= FramePacer::kProbeFrames; ++i) {
    p.beginFrame(t);
    t += 0.002;  // swaps return at once
    p.frameShown(t);
  }
  EXPECT_TRUE(p.limiting());
  p.beginFrame(t);
  EXPECT_NEAR(p.beginFrame(t + 0.002), 1.0 / 60.0 - 0.002, 1e-9);
}

TEST(FramePacer, AnUnknownOrOddRateMeansSixtyOrAsGiven) {
  EXPECT_DOUBLE_EQ(FramePacer(0.0, false).period(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(-5.0, false).period(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(144.0, false).period(), 1.0 / 144.0);
  EXPECT_DOUBLE_EQ(FramePacer(5.0, false).period(), 1.0 / 20.0);
}

}  // namespace
}  // namespace sf::frontend
