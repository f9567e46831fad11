// Ground contact and bounce: the counted tags, the contact gate, the bounce's
// speed, force and pose, and the in-flight pitch sequence.

#include "run_fixture.h"

namespace sf::game::test {
namespace {

class GroundContactTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    load();
  }
  GameObject& world() { return *byId("world"); }
  GameObject& ground() { return *world().findChild("Ground"); }
  GameObject& sea() { return *world().findChild("SeaGround"); }
  GameObject& wall() { return *world().findChild("Wall"); }
};

TEST_F(GroundContactTest, GroundBounceKeepsEightyPercentOfTheSampleAndPushesUp) {
  pc().horizontalSpeed = 20.0f;
  pc().touchTimes = 3;
  pc().comboNum = 4;
  pc().isDiving = true;
  body()->setVelocity({7, -30, 2});
  player().setPosition({10, 4, 1});
  player().setEulerAngles({0, 0, 300});
  pc().onContact(ground());
  EXPECT_FLOAT_EQ(body()->velocity().x, 16.0f);  // 80 % of the sample, not of 7
  EXPECT_EQ(pc().touchTimes, 0);
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_TRUE(pc().canDive);
  EXPECT_FALSE(pc().isDiving);
  EXPECT_FALSE(pc().canTouchGround);
  EXPECT_FLOAT_EQ(pc().groundReboundForece, 400.0f);
  // The effect stands at Y 0.3 under the character's parent, whatever its height.
  auto effects = named("GroundParticle");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->parent(), &world());
  EXPECT_EQ(effects[0]->position(), (Vec3{10, 0.3f, 1}));
  // ... turned as the character was when it touched, before its new pose.
  EXPECT_LT(angleGap(effects[0]->eulerAngles().z, 300.0f), 1e-3f);
  EXPECT_LT(angleGap(pitch(), -75.0f), 1e-3f);  // it had dived
  frames(1, 0.02f);
  // The force of 500 for one step of 0.02 s on a body of mass 1.
  EXPECT_NEAR(body()->velocity().y, 10.0f, 1e-3f);
}

TEST_F(GroundContactTest, BounceForceDecaysByAFifthPerBounce) {
  pc().horizontalSpeed = 3.0f;
  std::vector<float> applied;
  for (int k = 0; k < 4; ++k) {
    body()->setVelocity({0, 0, 0});
    pc().onContact(ground());
    frames(2, 0.02f);  // past the 0.02 s gate
    applied.push_back(body()->velocity().y / 0.02f);
  }
  const float want[] = {500.0f, 400.0f, 320.0f, 256.0f};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(applied[k], want[k], 0.1f) << k;
}

TEST_F(GroundContactTest, ContactsWithinTheGateAreNotCounted) {
  pc().horizontalSpeed = 3.0f;
  pc().onContact(ground());
  pc().touchTimes = 2;
  pc().isDiving = true;
  pc().onContact(ground());  // same moment: gated
  EXPECT_EQ(named("GroundParticle").size(), 1u);
  EXPECT_EQ(pc().touchTimes, 2);
  EXPECT_FALSE(pc().isDiving);
  EXPECT_FLOAT_EQ(pc().groundReboundForece, 400.0f);
  frames(1, 0.01f);
  pc().onContact(sea());  // 0.01 s later: still gated
  EXPECT_EQ(pc().touchTimes, 2);
  frames(1, 0.01f);
  EXPECT_TRUE(pc().canTouchGround);
  pc().onContact(ground());
  EXPECT_EQ(pc().touchTimes, 0);
  EXPECT_EQ(named("GroundParticle").size(), 2u);
}

TEST_F(GroundContactTest, SeaBouncesLikeGroundWithoutAnEffectAndOtherTagsOnlyEndADive) {
  pc().horizontalSpeed = 20.0f;
  pc().touchTimes = 1;
  pc().onContact(sea());
  EXPECT_FLOAT_EQ(body()->velocity().x, 16.0f);
  EXPECT_EQ(pc().touchTimes, 0);
  EXPECT_FLOAT_EQ(pc().groundReboundForece, 400.0f);
  EXPECT_EQ(named("GroundParticle").size(), 0u);

  frames(3, 0.02f);
  pc().touchTimes = 5;
  pc().isDiving = true;
  pc().canDive = false;
  body()->setVelocity({1, 2, 3});
  pc().onContact(wall());
  EXPECT_FALSE(pc().isDiving);
  EXPECT_EQ(pc().touchTimes, 5);
  EXPECT_FALSE(pc().canDive);
  EXPECT_EQ(body()->velocity(), (Vec3{1, 2, 3}));
}

TEST_F(GroundContactTest, NoContactCountsAfterDeath) {
  pc().isPlayerDead = true;
  pc().touchTimes = 2;
  pc().isDiving = true;
  pc().onContact(ground());
  pc().onContact(sea());
  EXPECT_EQ(pc().touchTimes, 2);
  EXPECT_EQ(named("GroundParticle").size(), 0u);
  EXPECT_FALSE(pc().isDiving);
  EXPECT_TRUE(pc().canTouchGround);
}

TEST_F(GroundContactTest, FastBouncePoseMirrorsThePitchAboutTwoSeventy) {
  struct Case {
    float z;
    bool diving;
    float pose;
  };
  for (Case c : {Case{300, false, 240}, Case{270, false, 270}, Case{200, false, 340}, Case{300, true, -75},
                 Case{200, true, -75}}) {
    SCOPED_TRACE(c.z);
    frames(3, 0.02f);
    pc().horizontalSpeed = 12.0f;
    pc().isDiving = c.diving;
    player().setEulerAngles({0, 0, c.z});
    pc().onContact(ground());
    EXPECT_NEAR(pc().endRotation.z, c.z, 1e-3f);
    EXPECT_LT(angleGap(pitch(), c.pose), 1e-3f);
  }
}

TEST_F(GroundContactTest, SlowBounceLiesDownAndASampleOfFiveChangesNoPose) {
  pc().horizontalSpeed = 4.0f;
  player().setEulerAngles({0, 0, 300});
  pc().onContact(ground());
  EXPECT_EQ(countForTarget(), 1);
  advance(0.15, 0.02f);
  EXPECT_LT(angleGap(pitch(), -90.0f), 1e-3f);
  EXPECT_FLOAT_EQ(pc().horizontalSpeed, 4.0f);  // no new sample after a slow bounce

  frames(2, 0.02f);
  pc().horizontalSpeed = 5.0f;
  player().setEulerAngles({0, 0, 300});
  pc().comboNum = 3;
  pc().onContact(ground());
  EXPECT_FLOAT_EQ(body()->velocity().x, 4.0f);
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_EQ(countForTarget(), 0);
  advance(0.2, 0.02f);
  EXPECT_LT(angleGap(pitch(), 300.0f), 1e-3f);
  EXPECT_FLOAT_EQ(pc().horizontalSpeed, 5.0f);
}

TEST_F(GroundContactTest, ABounceStopsARunningTurn) {
  tweenRotate(player(), {0, 0, -30}, 5.0f);
  pc().horizontalSpeed = 5.0f;
  pc().onContact(ground());
  EXPECT_EQ(countForTarget(), 0);
}

TEST_F(GroundContactTest, PitchSequenceSamplesSpeedAndTurnsToTheTopOfTheArc) {
  pc().horizontalSpeed = 12.0f;
  pc().groundReboundForece = 0.0f;
  player().setEulerAngles({0, 0, 300});
  pc().onContact(ground());
  // What the physics gives the character at the next step.
  body()->setVelocity({9, 9.8f, 0});
  advance(0.02, 0.02f);
  EXPECT_FLOAT_EQ(pc().horizontalSpeed, 9.0f);
  // Up to -90 over 1 s (9.8 / 9.8), then to -115 over 3 s.
  advance(1.04, 0.02f);
  EXPECT_LT(angleGap(pitch(), -90.0f), 3.0f);
  advance(3.1, 0.02f);
  EXPECT_LT(angleGap(pitch(), -115.0f), 1e-3f);
}

TEST_F(GroundContactTest, PitchSequenceWithZeroOrNegativeRiseCompletesItsFirstTurnAtOnce) {
  // A character that no longer rises 0.02 s after the bounce: the first turn's
  // duration is zero or negative and it ends at its first update, on -90.
  for (float vy : {0.0f, -4.9f}) {
    SCOPED_TRACE(vy);
    frames(3, 0.02f);
    player().setEulerAngles({0, 0, 300});
    pc().FlyRoatate();
    body()->setVelocity({9, vy, 0});
    frames(1, 0.02f);  // the step runs and starts the first turn
    EXPECT_EQ(countForTarget(), 1);
    frames(1, 0.02f);  // its first update completes it and chains the second
    EXPECT_LT(angleGap(pitch(), -90.0f), 1e-3f);
    EXPECT_EQ(countForTarget(), 1);
    advance(3.1, 0.02f);
    EXPECT_LT(angleGap(pitch(), -115.0f), 1e-3f);
    body()->setVelocity({0, 0, 0});
  }
}

TEST_F(GroundContactTest, APendingPitchStepStillRunsAfterAKill) {
  pc().horizontalSpeed = 12.0f;
  pc().onContact(ground());
  body()->setVelocity({9, 9.8f, 0});
  // A dive kills the character's tweens but not the scheduled pitch step.
  pc().canDive = true;
  player().setPosition({10, 0.5f, 0});
  engine_->input().pressPointer({1, 1});
  frames(1, 0.02f);
  EXPECT_EQ(countForTarget(), 1);
}

}  // namespace
}  // namespace sf::game::test
