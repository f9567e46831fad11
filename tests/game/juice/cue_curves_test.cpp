// The curves the run's sounds and look follow: how loud a landing is, how
// the combo climbs, how hard the camera is knocked and how the pair squashes.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/camera/virtual_camera.h"
#include "game/juice/run_juice.h"
#include "game/juice/run_sounds.h"

namespace sf::game {
namespace {

TEST(CueCurves, LandingsGetLouderAndKnockHarderWithSpeedWithinTheirBounds) {
  // Zero and NaN both give the soft level, so a bad speed still yields a defined loudness.
  EXPECT_FLOAT_EQ(RunSounds::BounceLevel(0.0f), CueLevels::kBounceSoft);
  EXPECT_FLOAT_EQ(RunSounds::BounceLevel(std::nanf("")), CueLevels::kBounceSoft);
  EXPECT_LT(RunSounds::BounceLevel(5.0f), RunSounds::BounceLevel(15.0f));
  EXPECT_FLOAT_EQ(RunSounds::BounceLevel(RunSounds::kBounceHardSpeed), CueLevels::kBounceHard);
  EXPECT_FLOAT_EQ(RunSounds::BounceLevel(500.0f), CueLevels::kBounceHard);

  EXPECT_EQ(RunJuice::LandingShake(RunJuice::kShakeFromSpeed), 0.0f) << "a soft landing does not shake";
  EXPECT_EQ(RunJuice::LandingShake(std::nanf("")), 0.0f);
  // The factor 10 is the excess of 18 over the speed where shaking starts, written as a literal,
  // so retuning kShakeFromSpeed means changing this line too.
  EXPECT_FLOAT_EQ(RunJuice::LandingShake(18.0f), 10.0f * RunJuice::kShakePerSpeed);
  EXPECT_FLOAT_EQ(RunJuice::LandingShake(1e6f), VirtualCamera::kMaxImpulse);
}

TEST(CueCurves, TheComboClimbsAWholeToneAPadUpToTwoOctaves) {
  EXPECT_FLOAT_EQ(RunSounds::ComboPitch(2), 1.0f);
  // Each pad after the second adds two semitones: combo 3 gives 2^(2/12), combo 8 gives 6 x 2 = 12
  // semitones or 2.0, and combo 14 gives 24 or 4.0, where the pitch stays.
  EXPECT_NEAR(RunSounds::ComboPitch(3), std::pow(2.0f, 2.0f / 12.0f), 1e-5f);
  EXPECT_NEAR(RunSounds::ComboPitch(8), 2.0f, 1e-5f);
  EXPECT_NEAR(RunSounds::ComboPitch(14), 4.0f, 1e-5f);
  EXPECT_NEAR(RunSounds::ComboPitch(1000000), 4.0f, 1e-5f);
  // The meter's grades: Perfect loudest and highest.
  EXPECT_GT(RunSounds::GradeShare(0), RunSounds::GradeShare(3));
  EXPECT_GT(RunSounds::GradePitch(0), RunSounds::GradePitch(3));
  // Grades outside 0 to 4 take the nearest end.
  EXPECT_EQ(RunSounds::GradeShare(-5), RunSounds::GradeShare(0));
  EXPECT_EQ(RunSounds::GradeShare(99), RunSounds::GradeShare(4));
}

TEST(CueCurves, ThePairSquashesAtTheLandingStretchesHalfwayAndIsItselfAgainAfter) {
  const float depth = 0.3f;
  EXPECT_NEAR(RunJuice::SquashHeight(depth, 0.0f), 1.0f - depth, 1e-5f);
  EXPECT_GT(RunJuice::SquashHeight(depth, RunJuice::kSquashTime * 0.5f), 1.0f);
  // Compared exactly, since a height merely close to 1 would leave the pair slightly distorted.
  EXPECT_EQ(RunJuice::SquashHeight(depth, RunJuice::kSquashTime), 1.0f);
  EXPECT_EQ(RunJuice::SquashHeight(0.0f, 0.1f), 1.0f);
  EXPECT_EQ(RunJuice::SquashHeight(depth, -1.0f), 1.0f);
  EXPECT_EQ(RunJuice::SquashHeight(depth, std::nanf("")), 1.0f);
}

}  // namespace
}  // namespace sf::game
