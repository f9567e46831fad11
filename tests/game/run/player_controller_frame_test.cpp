// The run controller's data model, first-frame set-up and frame loop: dives,
// sky rotation, the end-of-run test, the developer push and WaitForSeconds.

#include <cmath>
#include <functional>
#include <string>

#include "game/feedback/vibrator_manager.h"
#include "run_fixture.h"

namespace sf::game::test {
namespace {

using PlayerControllerTest = RunTest;

// The run's flags: a scene that leaves one out starts the run with its start
// value; a scene that sets the other value is read, and after the first
// frame the flag holds `afterSet`.
struct RunFlag {
  // Used twice: as the JSON key written into the scene and as the suffix of the generated test
  // name, so it must match the field's scene name and stay unique.
  const char* name;
  bool PlayerController::*member;
  // The value a scene gets when it leaves the flag out; the test writes its opposite into the
  // second scene.
  bool start;
  // Kept apart from `start` because the first frame may already act on the flag: it equals the
  // opposite of `start` in each row but isStartFly, which is read as true and is false again after
  // that frame.
  bool afterSet;
};

class RunFlagTest : public RunTest, public ::testing::WithParamInterface<RunFlag> {};

// Loads two scenes per flag: the plain one shows the start value, and a copy with the flag spliced
// in shows that the loader reads it rather than keeping the default.
TEST_P(RunFlagTest, LeftOutStartsTheRunSetIsRead) {
  const RunFlag& f = GetParam();
  load();
  EXPECT_EQ(pc().*f.member, f.start) << "left out of the scene";
  std::string scene = kRunScene;
  const std::string at = "\"flyRatio\": 2,";
  const std::size_t pos = scene.find(at);
  // Must stop the test here: npos plus the 14 characters of the anchor wraps round to 13, so the
  // insert below would quietly write into the wrong place.
  ASSERT_NE(pos, std::string::npos);
  // For canDive the text becomes "flyRatio": 2, "canDive": true, with a closing comma, so another
  // field has to follow flyRatio in the fixture's scene.
  scene.insert(pos + at.size(), std::string(" \"") + f.name + "\": " + (f.start ? "false" : "true") + ",");
  TearDown();  // a fresh engine and store for the second scene
  SetUp();
  load(scene);
  EXPECT_EQ(pc().*f.member, f.afterSet) << "set in the scene";
}

INSTANTIATE_TEST_SUITE_P(Flags, RunFlagTest,
                         ::testing::Values(RunFlag{"canChangeCamField", &PlayerController::canChangeCamField, true,
                                                   false},
                                           RunFlag{"canRebound", &PlayerController::canRebound, true, false},
                                           RunFlag{"canTouchGround", &PlayerController::canTouchGround, true, false},
                                           RunFlag{"isFirestFlying", &PlayerController::isFirestFlying, true, false},
                                           RunFlag{"canChangeRoad", &PlayerController::canChangeRoad, true, false},
                                           RunFlag{"canStrike", &PlayerController::canStrike, true, false},
                                           RunFlag{"canDive", &PlayerController::canDive, false, true},
                                           RunFlag{"isDiving", &PlayerController::isDiving, false, true},
                                           // Armed with the pair standing still, the end-of-run test ends the
                                           // run in the first frame and disarms.
                                           RunFlag{"isStartFly", &PlayerController::isStartFly, false, false},
                                           RunFlag{"isPlayerDead", &PlayerController::isPlayerDead, false, true}),
                         [](const ::testing::TestParamInfo<RunFlag>& i) { return std::string(i.param.name); });

// Covers one value of each shape a field can take here: integer, vector, float, a list of
// materials, a scene object, and a component reached through its object.
TEST_F(PlayerControllerTest, SceneValuesOfEveryKindLoadFromTheFile) {
  load();
  EXPECT_EQ(pc().flyRatio, 2);
  EXPECT_EQ(pc().firstFlyForce, (Vec3{100, 200, 0}));
  EXPECT_EQ(pc().firstRiseTime, 3.0f);
  EXPECT_EQ(pc().diveForce, -500.0f);
  EXPECT_EQ(pc().camHeight, 8.0f);
  // Asserted rather than expected, because the next line indexes the third entry.
  ASSERT_EQ(pc().skyboxMat.size(), 3u);
  EXPECT_EQ(pc().skyboxMat[2], engine_->scene().material("sky3"));
  EXPECT_EQ(pc().runwayAsset.get(), byId("level1"));
  EXPECT_EQ(pc().pen.get(), byId("pen"));
  EXPECT_EQ(pc().womanPuppet.get(), comp<Ragdoll>("woman"));
  EXPECT_EQ(pc().comboNum, 0);
  EXPECT_EQ(pc().touchTimes, 0);
}

TEST_F(PlayerControllerTest, FirstFrameCachesBodyCameraSkyAndComboLabel) {
  load();
  EXPECT_EQ(pc().rb.get(), player().getComponent<RigidBody>());
  EXPECT_EQ(pc().camTransposer.get(), comp<VirtualCamera>("firstFlyCam"));
  EXPECT_EQ(pc().nowSkyboxMat.get(), engine_->scene().material("sky"));
  EXPECT_EQ(exposure(), 1.6f);
  EXPECT_EQ(pc().mainCanvas.get(), byId("canvas"));
  EXPECT_EQ(pc().comboText.get(), comp<Text>("comboText"));
  EXPECT_EQ(pc().oldPos, (Vec3{10, 5, 0}));
  EXPECT_EQ(pc().camFollowPos, (Vec3{10, 5, 0}));
}

// --- Dive ---

class DiveTest : public RunTest {
 protected:
  // A tap in the frame in which the character stands at height `y` (a
  // vertical speed would move it in that frame's physics step first).
  void tapAt(float y, float vy) {
    // Loads a fresh scene on every call, so a test can call this in a loop without the previous
    // dive leaking in.
    load();
    // With y = 5 and vy = 4 the character is put at 4.92, and the step of 0.02 s lifts it by 0.08
    // to exactly the height under test.
    player().setPosition({10, y - vy * 0.02f, 0});
    // X and Z get different non-zero speeds so that the tests can tell the kept forward speed from
    // the cleared sideways one.
    body()->setVelocity({3, vy, 5});
    pc().canDive = true;
    // A running pitch turn that the dive must stop.
    tweenRotate(player(), {0, 0, -30}, 5.0f);
    engine_->input().pressPointer({1, 1});
    frames(1, 0.02f);
  }
};

TEST_F(DiveTest, ATapAboveOneDropsVerticalSpeedPushesAndTurns) {
  tapAt(5.0f, 4.0f);
  EXPECT_TRUE(pc().isDiving);
  EXPECT_FALSE(pc().canDive);
  // One turn was started in tapAt and the dive adds its own; a count of two would mean that the
  // old one still fights over the pitch.
  EXPECT_EQ(countForTarget(), 1);  // only the dive turn runs now
  // The tap is handled after that frame's physics step, so the dive force only shows in the
  // velocity after one more step.
  frames(1, 0.02f);
  const Vec3 v = body()->velocity();
  EXPECT_FLOAT_EQ(v.x, 3.0f);
  EXPECT_EQ(v.z, 0.0f);
  // The force of -500 acts for one step of 0.02 s on a body of mass 1.
  EXPECT_NEAR(v.y, -500.0f * 0.02f, 1e-3f);
  // Long enough for the dive turn to finish; the pitch is compared as an angle gap, so -140 and
  // 220 count as the same.
  advance(0.25, 0.02f);
  EXPECT_LT(angleGap(pitch(), -140.0f), 0.01f);
}

// Height 1 itself belongs to the low case. The vertical speed is zero here, so tapAt places the
// character at exactly 1.0 with no rounding that could tip it over the limit.
TEST_F(DiveTest, ATapAtOrBelowOneDropsSpeedAndStopsTurnsButAddsNoForce) {
  for (float y : {1.0f, 0.5f}) {
    SCOPED_TRACE(y);
    tapAt(y, 0.0f);
    EXPECT_TRUE(pc().isDiving);
    EXPECT_FALSE(pc().canDive);
    EXPECT_EQ(countForTarget(), 0);
    // The stopped turn leaves the pitch wherever it had got to, so the check is that it no longer
    // changes, not that it has a certain value.
    const float before = pitch();
    frames(3, 0.02f);
    EXPECT_EQ(body()->velocity().y, 0.0f);
    EXPECT_EQ(body()->velocity().z, 0.0f);
    EXPECT_EQ(pitch(), before);
  }
}

TEST_F(DiveTest, ASecondTapInOneStretchChangesNothing) {
  tapAt(5.0f, 4.0f);
  frames(2, 0.02f);
  // Puts back speeds that a dive would clear. Since the first tap used up canDive, the second must
  // leave all three components exactly as set.
  body()->setVelocity({3, 4, 5});
  engine_->input().pressPointer({1, 1});
  frames(1, 0.02f);
  EXPECT_EQ(body()->velocity(), (Vec3{3, 4, 5}));
}

// --- Sky rotation ---

TEST_F(PlayerControllerTest, SkyRotationIsTheTruncatedRemainderOfX) {
  load();
  struct Case {
    float x;
    float rotation;
  };
  // The remainder keeps the sign of X: 725 - 2 x 360 = 5, but -725 gives -5 and not 355. The 359.5
  // case shows that the fraction survives and X is not cut to a whole number.
  for (Case c : {Case{725, 5}, Case{-10, -10}, Case{360, 0}, Case{-725, -5}, Case{359.5f, 359.5f}}) {
    player().setPosition({c.x, 5, 0});
    frames(1);
    EXPECT_FLOAT_EQ(engine_->scene().material("sky")->getFloat("_Rotation"), c.rotation) << c.x;
  }
}

// --- End of the run ---

TEST_F(PlayerControllerTest, EndOfRunTestFiresOnceOnExactlyZeroForwardSpeed) {
  // The wait of 4 s is longer than the 3 s between the end of the run and the result panel, so a
  // run wrongly ended at the start would show up.
  load();
  // Standing still before the launch never ends the run.
  advance(4.0);
  EXPECT_FALSE(byId("resultPanel")->activeSelf());

  pc().isStartFly = true;
  frames(1);
  // The test disarms itself in the frame in which it fires; otherwise a character at rest would
  // end the run again in every following frame.
  EXPECT_FALSE(pc().isStartFly);
  advance(2.9);
  EXPECT_FALSE(byId("resultPanel")->activeSelf());
  // Together with the 2.9 s above this passes the 3 s delay, which brackets the panel's appearance
  // from both sides.
  advance(0.15);
  EXPECT_TRUE(byId("resultPanel")->activeSelf());
}

TEST_F(PlayerControllerTest, EndOfRunTestIgnoresACharacterThatStillMoves) {
  load();
  // A tiny forward speed and a backward one: the comparison is with exactly zero, with neither a
  // tolerance nor a "not moving forward" reading.
  for (float vx : {0.001f, -0.5f}) {
    body()->setVelocity({vx, 0, 0});
    pc().isStartFly = true;
    advance(0.5);
    EXPECT_TRUE(pc().isStartFly) << vx;
  }
}

TEST_F(PlayerControllerTest, ACharacterFallenOutOfTheWorldEndsTheRunOnce) {
  load();
  body()->setUseGravity(false);
  struct Case {
    float y;
    bool ends;
  };
  // Still moving forward all along; only below the world's floor does the run end.
  for (Case c : {Case{-10.0f, false}, Case{PlayerController::kWorldFloorY + 0.5f, false},
                 Case{PlayerController::kWorldFloorY - 0.5f, true}}) {
    player().setPosition({900, c.y, 19});
    // The forward speed is set again for each case so that the zero-speed test cannot be what ends
    // the run.
    body()->setVelocity({12, 0, 0});
    pc().isStartFly = true;
    frames(1);
    EXPECT_EQ(pc().isStartFly, !c.ends) << c.y;
  }
  advance(3.05);
  EXPECT_TRUE(byId("resultPanel")->activeSelf());
  // Before the launch a character down there ends nothing.
  load();
  player().setPosition({0, PlayerController::kWorldFloorY - 10.0f, 0});
  advance(4.0);
  EXPECT_FALSE(byId("resultPanel")->activeSelf());
}

// --- Developer push and the timed-step routine ---

TEST_F(PlayerControllerTest, KeyTPushesTheWomansFirstBodyInDeveloperModeOnly) {
  for (bool developer : {false, true}) {
    engine_->app().developerMode = developer;
    load();
    RigidBody* hips = byId("womanObj")->child(0)->getComponent<RigidBody>();
    ASSERT_NE(hips, nullptr);
    // Gravity off, not kinematic and at rest: a kinematic body ignores forces, and gravity would
    // spoil the exact zero expected without developer mode.
    hips->setUseGravity(false);
    hips->setKinematic(false);
    hips->setVelocity({0, 0, 0});
    frames(1, 0.02f);
    engine_->input().pressKey('T');
    // Two frames, because a force added while handling the key changes the velocity only in the
    // next physics step.
    frames(2, 0.02f);
    const Vec3 v = hips->velocity();
    if (developer) {
      EXPECT_GT(v.x, 100.0f);
      EXPECT_GT(v.y, 100.0f);
    } else {
      EXPECT_EQ(v.x, 0.0f);
      EXPECT_EQ(v.y, 0.0f);
    }
  }
}

TEST_F(PlayerControllerTest, WaitForSecondsRunsEachActionOnceAtItsTime) {
  load();
  std::vector<std::pair<int, double>> ran;
  const double start = now();
  // The longer wait is started first, so the recorded order 2, 1 proves that actions run by their
  // time and not by the order of starting.
  pc().startRoutine(pc().WaitForSeconds(0.5f, [&] { ran.push_back({1, now() - start}); }));
  pc().startRoutine(pc().WaitForSeconds(0.25f, [&] { ran.push_back({2, now() - start}); }));
  // A wait without an action must simply run out; the size check below also shows that it adds no
  // entry.
  pc().startRoutine(pc().WaitForSeconds(0.25f, nullptr));
  advance(1.0);
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0].first, 2);
  EXPECT_GE(ran[0].second, 0.25);
  // An action runs in the first frame at or after its moment, so it can be late by less than one
  // frame but never early.
  EXPECT_LT(ran[0].second, 0.25 + kDt);
  EXPECT_EQ(ran[1].first, 1);
  EXPECT_GE(ran[1].second, 0.5);
  EXPECT_LT(ran[1].second, 0.5 + kDt);
}

TEST_F(PlayerControllerTest, APendingWaitDiesWithTheComponent) {
  load();
  bool ran = false;
  pc().startRoutine(pc().WaitForSeconds(0.1f, [&] { ran = true; }));
  engine_->scene().destroy(player());
  advance(0.5);
  EXPECT_FALSE(ran);
}

TEST_F(PlayerControllerTest, TestDebugWritesItsLine) {
  load();
  pc().TestDebug("hello run");
  EXPECT_TRUE(logged("hello run"));
}

// The controller goes on rotating the material it cached in the first frame, even when another sky
// is shown; the new one does not even gain a _Rotation value.
TEST_F(PlayerControllerTest, ChangeSkyboxLeavesTheRotatedMaterialAlone) {
  load();
  pc().ChangeSkybox(engine_->scene().material("sky2"));
  EXPECT_EQ(engine_->scene().skybox(), engine_->scene().material("sky2"));
  player().setPosition({725, 5, 0});
  frames(1);
  EXPECT_FLOAT_EQ(engine_->scene().material("sky")->getFloat("_Rotation"), 5.0f);
  EXPECT_FALSE(engine_->scene().material("sky2")->hasFloat("_Rotation"));
}

// --- Haptics ---

TEST_F(PlayerControllerTest, EachRunEventAsksForItsHaptic) {
  struct Case {
    const char* event;
    std::function<void()> act;
    std::vector<std::string> lines;
  };
  // The helpers return closures that look their object up only when run, because each case loads
  // its own scene after this table is built. The name is captured by value since the outer call
  // has returned by then.
  auto contact = [this](const char* name) { return [this, name] { pc().onContact(*byId("world")->findChild(name)); }; };
  auto trigger = [this](const char* prop) { return [this, prop] { enter(prop); }; };
  const std::vector<Case> cases = {
      {"launch", [this] { pc().FirstFly(); }, {"[VibratorManager]:Trigger3"}},
      {"ground", contact("Ground"), {"[VibratorManager]:Trigger0"}},
      {"sea ground", contact("SeaGround"), {"[VibratorManager]:Trigger0"}},
      {"other solid", contact("Wall"), {}},
      {"rebound pad", trigger("World/ReboundProp"), {"[VibratorManager]:Trigger0"}},
      {"strike prop", trigger("World/StrikeProp"), {"[VibratorManager]:Trigger3"}},
      // Only the death's own.
      {"breakable prop", trigger("World/BreakProp"), {"[VibratorManager]:Trigger3"}},
      {"soft prop", trigger("World/SoftProp"), {"[VibratorManager]:Trigger3"}},
      {"sea surface", trigger("World/SeaSurface"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // The vibration setting is static and Switch toggles it, so without a reset every second case
    // would run with vibration off.
    VibratorManager::ResetForTests();
    VibratorManager::Switch();  // vibration on
    load();
    pc().isFirestFlying = false;
    // Drops whatever loading logged, so that only lines caused by the event are compared.
    logLines_.clear();
    c.act();
    std::vector<std::string> haptics;
    for (auto& l : logLines_)
      if (l.second.rfind("[VibratorManager]", 0) == 0) haptics.push_back(l.second);
    // Compares the whole list, so a haptic asked for twice fails just as an absent one does.
    EXPECT_EQ(haptics, c.lines);
  }
  // The static setting outlives the fixture; this keeps vibration from staying on for later tests
  // in the same process.
  VibratorManager::ResetForTests();
}

}  // namespace
}  // namespace sf::game::test
