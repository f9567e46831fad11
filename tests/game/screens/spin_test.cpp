/*
 * Checks the launch meter: a pointer swings between two angles, a press stops it, and the value at
 * the stop picks a grade that shows a label and scales the launch height and distance. The press
 * also starts a timed wind-up of the pen and the two figures, which ends two seconds later with
 * the switch to the launch camera. Tests let the pointer swing, read the value the next press will
 * grade, place the bands around that value and only then press. Times are measured from the frame
 * that took the press, as a frame may end slightly past a wanted time.
 */
#include "game/screens/spin.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/base/float_text.h"
#include "engine/core/ui.h"
#include "game/economy/character_data.h"
#include "game/run/player_controller.h"
#include "game/run/progress_bar.h"
#include "game_scene_test.h"

namespace sf::game::test {
namespace {

// Objects start in the state opposite to the one a test looks for: the launch camera, the bar, the
// labels' parent and both children of Body are off, and the labels have scale zero. The swing runs
// from -60 to 60 degrees in one second, and the player's rise time is one second; the expected
// times and values below rest on these numbers.
constexpr const char* kMeterScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "FirstFlyCam", "id": "flycam", "active": false},
  {"name": "Player", "id": "player", "tag": "Player",
   "components": [{"type": "PlayerController", "fields": {"firstRiseTime": 1}}],
   "children": [{"name": "Body", "children": [{"name": "Trail", "active": false}, {"name": "Other", "active": false}]}]},
  {"name": "Giant", "id": "giant", "components": [{"type": "Animator"}]},
  {"name": "Pen", "id": "pen", "position": [0.1, 0.2, 0.3], "components": [{"type": "Animator"}]},
  {"name": "Man", "id": "man", "position": [1, 1, 0], "components": [{"type": "Animator"}]},
  {"name": "Woman", "id": "woman", "position": [1, 1, 1], "components": [{"type": "Animator"}]},
  {"name": "Data", "id": "data", "components": [{"type": "CharacterData"}]},
  {"name": "Bar", "id": "bar", "active": false, "components": [{"type": "ProgressBar", "fields": {
     "currentLevelLength": 3000, "playerController": "@player", "characterData": "@data"}}]},
  {"name": "Meter", "components": [{"type": "Spin", "fields": {
     "pointer": "@pointer", "duration": 1, "minAngle": -60, "maxAngle": 60,
     "textPanel": "@labels", "man": "@man", "woman": "@woman", "pen": "@pen", "giantAnim": "@giant",
     "firstFlyCam": "@flycam", "progressBar": "@bar", "characterData": "@data"}}],
   "children": [
     {"name": "Pointer", "id": "pointer"},
     {"name": "Labels", "id": "labels", "active": false, "children": [
       {"name": "Perfect", "scale": [0, 0, 0]}, {"name": "Amazing", "scale": [0, 0, 0]},
       {"name": "Good", "scale": [0, 0, 0]}, {"name": "Bad", "scale": [0, 0, 0]}]}]}]})";

constexpr const char* kLevelStart = "===>GAEventLog:Progression_Start:Level";
// The order is Perfect, Amazing, Good, Bad, the same as the bands of a GradeCase, whose label is
// an index into this list.
const char* const kLabels[] = {"Meter/Labels/Perfect", "Meter/Labels/Amazing", "Meter/Labels/Good", "Meter/Labels/Bad"};

class SpinTest : public GameSceneTest {
 protected:
  void SetUp() override {
    // The base creates the engine, so it must run before the scene is loaded.
    GameSceneTest::SetUp();
    load(kMeterScene);
  }

  Spin& spin() { return component<Spin>("Meter"); }
  CharacterData& data() { return component<CharacterData>("Data"); }
  GameObject& pointer() { return object("Meter/Pointer"); }
  // The value a press in the next frame grades.
  float value() { return Spin::GradingValue(pointer().rotation()); }
  // Lets the pointer swing a while, sets the launch parameters and returns the
  // grading value of a press in the next frame.
  float swing(int count = 20) {
    frames(count);
    // Known starting values for the launch, set right before the press so that the checks can tell
    // which factor was applied.
    data().firstFlyHeight = -240.0f;
    data().firstFlyDistance = 40.0f;
    return value();
  }
  // Presses in the next frame and returns the time of that frame.
  double pressNow() {
    // The press is taken by the frame that follows, so now() afterwards is the time the wind-up is
    // counted from.
    press();
    frames(1);
    return now();
  }
  void setBands(std::pair<float, float> perfect, std::pair<float, float> amazing, std::pair<float, float> good,
                std::pair<float, float> bad) {
    Spin& s = spin();
    s.minPerfectRange = perfect.first, s.maxPerfectRange = perfect.second;
    s.minAmazingRange = amazing.first, s.maxAmazingRange = amazing.second;
    s.minGoodRange = good.first, s.maxGoodRange = good.second;
    s.minBadRange = bad.first, s.maxBadRange = bad.second;
  }
};

TEST_F(SpinTest, FirstFrameStartsTheSwingAndHoldsTheGiantAndPen) {
  frames(1);
  EXPECT_EQ(component<Animator>("Giant").speed, 0.0f);
  EXPECT_EQ(component<Animator>("Pen").speed, 0.0f);
  // The scene text gives none of these four references; Spin has to find them itself by the end of
  // its first frame.
  EXPECT_EQ(spin().flyPlayer.get(), &object("Player"));
  EXPECT_EQ(spin().playerController.get(), &component<PlayerController>("Player"));
  EXPECT_EQ(spin().penAnim.get(), &component<Animator>("Pen"));
  EXPECT_EQ(spin().cam.get(), &component<Camera>("Main Camera"));

  // The first swing is called in the next frame and reaches the max end one
  // duration later; then it heads for the min end.
  frames(1);
  const double started = now();
  runUntil(started + 1.0);
  EXPECT_NEAR(wrap180(pointer().eulerAngles().z), 60.0f, 1e-3);
  // The value is the sine of half the angle, so 60 degrees gives sin(30) = 0.5.
  EXPECT_NEAR(value(), 0.5f, 1e-6);
  // Three quarters down from the max end the pointer stands near -30 degrees;
  // it grades the same in the first swing and in a later one, whichever way
  // its rotation was written.
  runUntil(started + 1.75);
  const float first = value();
  EXPECT_NEAR(first, std::sin(-15.0f * kDeg2Rad), 0.02f);
  // A quarter into the next swing, on its way back up, it passes there again.
  for (double at : {2.25, 4.25}) {
    // A full round takes two seconds, so 2.25 and 4.25 are the same place one round apart. A frame
    // may end up to 1/60 s late, which is 2 degrees at 120 degrees per second, so the values are
    // compared with a tolerance.
    runUntil(started + at);
    EXPECT_NEAR(value(), first, 0.06f) << at;
  }
}

TEST_F(SpinTest, TheTapThatSwitchesTheMeterOnIsNotAPress) {
  object("Meter").setActive(false);
  frames(3);
  engine_->queueInput([this] { object("Meter").setActive(true); });  // the close control's click
  press();
  // The switch-on and the press arrive in this one frame, and the press must not start the level.
  frames(1);
  EXPECT_EQ(countLines(kLevelStart), 0);
  EXPECT_FALSE(object("Meter/Labels").activeSelf());
  frames(5);
  pressNow();
  EXPECT_EQ(countLines(kLevelStart), 1);
}

TEST(SpinGrading, ValueIsSineOfHalfTheTurnWhicheverWayTheRotationIsWritten) {
  for (float angle : {-170.0f, -60.0f, -30.0f, 0.0f, 10.0f, 60.0f, 170.0f}) {
    const float expected = std::sin(angle * kDeg2Rad / 2);
    EXPECT_NEAR(Spin::GradingValue(Quat::fromEuler({0, 0, angle})), expected, 1e-6) << angle;
    // Adding a full turn flips the sign of every quaternion component: for 60 degrees z is sin(30)
    // = 0.5, for 420 degrees it is sin(210) = -0.5. Both are the same rotation and must grade
    // alike.
    EXPECT_NEAR(Spin::GradingValue(Quat::fromEuler({0, 0, angle + 360})), expected, 1e-6) << angle;
    Quat q = Quat::fromEuler({0, 0, angle});
    EXPECT_NEAR(Spin::GradingValue({-q.x, -q.y, -q.z, -q.w}), expected, 1e-6) << angle;
  }
}

// One stop of the pointer and its expected outcome. Bands are stored as offsets because the value
// v is known only once the pointer has swung.
struct GradeCase {
  const char* name;
  int level;  // 0: no key stored
  // Bands as offsets from the grading value v: {lo, hi} means (v + lo, v + hi).
  std::vector<std::pair<float, float>> bands;  // Perfect, Amazing, Good, Bad
  int label;                                   // -1: none
  float heightFactor;                          // 0: unchanged
  float distanceFactor;                        // 0: unchanged
};

class SpinGradeTest : public SpinTest, public ::testing::WithParamInterface<GradeCase> {};

// Holds v strictly inside: for v = 0.3 the band runs from 0.29 to 0.31.
constexpr std::pair<float, float> kAround{-0.01f, 0.01f};
// An empty band far above v, so it can never match.
constexpr std::pair<float, float> kNone{5.0f, 5.0f};
constexpr std::pair<float, float> kFromValue{0.0f, 0.1f};  // v equals the min bound
constexpr std::pair<float, float> kToValue{-0.1f, 0.0f};   // v equals the max bound

TEST_P(SpinGradeTest, GradesTheStopAndScalesTheLaunch) {
  const GradeCase& c = GetParam();
  // Level 0 leaves the key out of the store, so the meter falls back to its default level.
  if (c.level > 0) store_->setInt("SpringPenLevel", c.level);
  // No frame may run between this reading and the press, or the pointer would move on and the
  // bands would no longer fit v.
  const float v = swing();
  auto band = [v](std::pair<float, float> b) { return std::pair<float, float>{v + b.first, v + b.second}; };
  // Offsets of zero must give exactly v as the bound.
  setBands(band(c.bands[0]), band(c.bands[1]), band(c.bands[2]), band(c.bands[3]));
  const double pressed = pressNow();

  EXPECT_EQ(countLines(kLevelStart), 1);
  EXPECT_TRUE(object("Meter/Labels").activeSelf());
  EXPECT_EQ(data().firstFlyHeight, c.heightFactor == 0 ? -240.0f : -240.0f * c.heightFactor);
  EXPECT_EQ(data().firstFlyDistance, c.distanceFactor == 0 ? 40.0f : 40.0f * c.distanceFactor);
  EXPECT_EQ(countLines("AMAZING!" + floatText(v)), c.label == 1 ? 1 : 0);
  // The line above counts the exact text with the value in it, this one counts by prefix; together
  // they rule out a second line with another value.
  EXPECT_EQ(countLinesStartingWith("AMAZING!"), c.label == 1 ? 1 : 0);

  // The chosen label pops to 1.1 at 0.3 s and is down to 0.9 at 0.45 s, while the other three stay
  // at scale zero.
  runUntil(pressed + 0.3);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(object(kLabels[i]).localScale(), i == c.label ? Vec3(1.1f, 1.1f, 1) : Vec3(0, 0, 0)) << kLabels[i];
  runUntil(pressed + 0.45);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(object(kLabels[i]).localScale(), i == c.label ? Vec3(0.9f, 0.9f, 1) : Vec3(0, 0, 0)) << kLabels[i];
  // The pointer stays where it was pressed.
  EXPECT_EQ(value(), v);
}

// The height factor changes between levels 16 and 17: an Amazing stop turns -240 into -264 at
// level 16 and into -216 at level 17, while the distance becomes 34 at both. Where bands overlap,
// the earlier one in the order Perfect, Amazing, Good, Bad wins. A value exactly on a bound is
// outside the band, so NoBand touches all four and still gets no grade.
INSTANTIATE_TEST_SUITE_P(
    Bands, SpinGradeTest,
    ::testing::Values(GradeCase{"Perfect", 5, {kAround, kNone, kNone, kNone}, 0, 0, 0},
                      GradeCase{"PerfectWinsOverlap", 5, {kAround, kAround, kAround, kAround}, 0, 0, 0},
                      GradeCase{"AmazingLevel16", 16, {kNone, kAround, kAround, kNone}, 1, 1.1f, 0.85f},
                      GradeCase{"AmazingLevel17", 17, {kNone, kAround, kNone, kNone}, 1, 0.9f, 0.85f},
                      GradeCase{"GoodDefaultLevel", 0, {kNone, kNone, kAround, kAround}, 2, 1.2f, 0.75f},
                      GradeCase{"GoodLevel17", 17, {kNone, kNone, kAround, kNone}, 2, 0.8f, 0.75f},
                      GradeCase{"BadLevel16", 16, {kNone, kNone, kNone, kAround}, 3, 1.4f, 0.65f},
                      GradeCase{"BadLevel50", 50, {kNone, kNone, kNone, kAround}, 3, 0.6f, 0.65f},
                      GradeCase{"BoundsAreOutside", 5, {kFromValue, kToValue, kAround, kNone}, 2, 1.2f, 0.75f},
                      GradeCase{"NoBand", 5, {kFromValue, kToValue, kFromValue, kToValue}, -1, 0, 0}),
    [](const ::testing::TestParamInfo<GradeCase>& p) { return std::string(p.param.name); });

TEST_F(SpinTest, PressInNoBandStillStartsTheLevelAndLaunchesTwoSecondsLater) {
  swing();
  setBands(kNone, kNone, kNone, kNone);
  const double pressed = pressNow();
  EXPECT_EQ(countLines(kLevelStart), 1);
  EXPECT_EQ(component<Animator>("Giant").speed, 1.0f);
  EXPECT_EQ(component<Animator>("Pen").speed, 1.0f);
  // Runs a frame only if it would still end before the two seconds are up, so the check covers the
  // frames before the launch and not the launch itself.
  while (now() + 1.0 / 60.0 < pressed + 2.0) {
    frames(1);
    ASSERT_FALSE(object("FirstFlyCam").activeSelf()) << "at " << now() - pressed;
  }
  runUntil(pressed + 2.0);
  EXPECT_TRUE(object("FirstFlyCam").activeSelf());
  EXPECT_FALSE(object("Meter").activeSelf());
  EXPECT_EQ(data().firstFlyHeight, -240.0f);
  EXPECT_EQ(data().firstFlyDistance, 40.0f);
}

TEST_F(SpinTest, WindUpStepsAreTimedFromThePress) {
  swing();
  setBands(kNone, kNone, kNone, kNone);
  const Vec3 penStart = object("Pen").localPosition();
  const Vec3 manStart = object("Man").localPosition();
  const double pressed = pressNow();
  Animator& man = component<Animator>("Man");
  Animator& woman = component<Animator>("Woman");

  // Minus one means not seen yet; each variable keeps the time of the first frame that shows its
  // change.
  double jumpAt = -1, penMovedAt = -1, manMovedAt = -1, launchAt = -1;
  // Goes on past the launch at 2.0 s so that the moves still running then can reach their ends.
  while (now() < pressed + 2.3) {
    frames(1);
    const double at = now() - pressed;
    if (jumpAt < 0 && man.getBool("isJump")) {
      jumpAt = at;
      EXPECT_TRUE(woman.getBool("isJump"));
    }
    if (penMovedAt < 0 && object("Pen").localPosition() != penStart) penMovedAt = at;
    if (manMovedAt < 0 && object("Man").localPosition() != manStart) manMovedAt = at;
    if (launchAt < 0 && object("FirstFlyCam").activeSelf()) launchAt = at;
  }
  // An event shows up in the first frame at or after its time, so it may be up to one frame late;
  // the small extra absorbs rounding.
  const double frame = 1.0 / 60.0 + 1e-6;
  EXPECT_GE(jumpAt, 1.3 - 1e-6);
  EXPECT_LT(jumpAt, 1.3 + frame);
  EXPECT_GE(penMovedAt, 1.3);  // its tween is first advanced in the frame after it starts
  EXPECT_LT(penMovedAt, 1.3 + 2 * frame);
  EXPECT_GE(manMovedAt, 1.7);
  EXPECT_LT(manMovedAt, 1.7 + 2 * frame);
  EXPECT_GE(launchAt, 2.0 - 1e-6);
  EXPECT_LT(launchAt, 2.0 + frame);

  // The moves run to their ends after the meter has switched itself off.
  EXPECT_FALSE(object("Meter").activeSelf());
  EXPECT_EQ(object("Pen").localPosition(), Vec3(0.05f, 0.75f, 0.1786f));
  EXPECT_EQ(object("Man").localPosition(), Vec3(1.307f, 1.96f, 0.141f));
  EXPECT_EQ(object("Woman").localPosition(), Vec3(1.494f, 2.009f, 0.708f));
  EXPECT_EQ(object("Main Camera").rotation(), Quat::fromEuler({8.8f, 0, 0}));
}

TEST_F(SpinTest, PenComesToRestTwoPointOneSecondsAfterThePress) {
  swing();
  const double pressed = pressNow();
  runUntil(pressed + 1.9);
  // Both pen moves are running: the later one's value shows.
  const Vec3 during = object("Pen").localPosition();
  EXPECT_NE(during, Vec3(0.05f, 0.75f, 0.1786f));
  EXPECT_NE(during, Vec3(-0.07f, 0.44f, 0.1784f));
  // The pen must not reach its resting place in a frame that ends before 2.1 s.
  while (now() + 1.0 / 60.0 < pressed + 2.1) {
    frames(1);
    ASSERT_NE(object("Pen").localPosition(), Vec3(0.05f, 0.75f, 0.1786f)) << now() - pressed;
  }
  runUntil(pressed + 2.1);
  EXPECT_EQ(object("Pen").localPosition(), Vec3(0.05f, 0.75f, 0.1786f));
}

TEST_F(SpinTest, LaunchCallsFirstFlyBeforeSwitchingCamerasAndTheBarInOneFrame) {
  swing();
  // A snapshot taken inside the log callback, in the middle of the launch frame, where the order
  // of its steps can still be seen.
  struct Seen {
    bool cameraOn, launchCameraOn, barOn, meterOn;
    std::uint64_t frame;
  };
  std::vector<Seen> seen;
  // The launch is the first to trigger a haptic in this scene.
  Log::Token token = Log::subscribe([&](LogKind, const std::string& line) {
    if (line.rfind("[VibratorManager]", 0) == 0)
      seen.push_back({object("Main Camera").activeSelf(), object("FirstFlyCam").activeSelf(),
                      object("Bar").activeSelf(), object("Meter").activeSelf(), engine_->time().frameCount});
  });
  const double pressed = pressNow();
  std::uint64_t launchFrame = 0;
  while (now() < pressed + 2.1) {
    frames(1);
    // Zero means no launch yet, so only the first frame that ends with the launch camera on is
    // kept.
    if (!launchFrame && object("FirstFlyCam").activeSelf()) launchFrame = engine_->time().frameCount;
  }
  // The callback holds references to locals of this test, so it is removed before they go out of
  // scope.
  Log::unsubscribe(token);

  ASSERT_FALSE(seen.empty());
  // At the first haptic nothing has been switched yet, which shows that the fly call comes first.
  // The equal frame number shows that the switches follow within the same frame.
  EXPECT_TRUE(seen[0].cameraOn);
  EXPECT_FALSE(seen[0].launchCameraOn);
  EXPECT_FALSE(seen[0].barOn);
  EXPECT_TRUE(seen[0].meterOn);
  EXPECT_EQ(seen[0].frame, launchFrame);

  EXPECT_FALSE(object("Main Camera").activeSelf());
  EXPECT_TRUE(object("FirstFlyCam").activeSelf());
  EXPECT_TRUE(object("Player/Body/Trail").activeSelf());
  EXPECT_FALSE(object("Player/Body/Other").activeSelf());
  EXPECT_FALSE(object("Meter/Labels").activeSelf());
  EXPECT_TRUE(object("Bar").activeSelf());
  EXPECT_FALSE(object("Meter").activeSelf());
}

TEST_F(SpinTest, TheBarCountsTheGradedLaunchDistance) {
  store_->setInt("SpringPenLevel", 16);
  const float v = swing();
  setBands(kNone, kNone, {v - 0.01f, v + 0.01f}, kNone);
  const double pressed = pressNow();
  runUntil(pressed + 2.0);
  ProgressBar& bar = component<ProgressBar>("Bar");
  // At the launch the bar does not have the distance yet; it gets it when the player's rise time
  // of one second has passed, as 40 * 0.75 = 30.
  EXPECT_EQ(bar.firstFlyLength, 0.0f);
  runUntil(pressed + 3.0);  // the rise time later
  EXPECT_EQ(bar.firstFlyLength, 40.0f * 0.75f);
}

TEST_F(SpinTest, ASecondPressBeforeTheLaunchIsIgnored) {
  store_->setInt("SpringPenLevel", 3);
  const float v = swing();
  setBands(kNone, {v - 0.01f, v + 0.01f}, kNone, kNone);
  const double pressed = pressNow();
  runUntil(pressed + 0.5);
  press();
  frames(1);
  runUntil(pressed + 1.0);
  press();
  frames(1);
  // Long enough for a second wind-up begun at either extra press to have run to its launch and
  // shown its effects.
  runUntil(pressed + 4.5);
  EXPECT_EQ(countLines(kLevelStart), 1);
  EXPECT_EQ(countLinesStartingWith("AMAZING!"), 1);
  // A second grading would apply the factor twice and give about -290 instead of -264.
  EXPECT_EQ(data().firstFlyHeight, -240.0f * 1.1f);
  EXPECT_EQ(data().firstFlyDistance, 40.0f * 0.85f);
  EXPECT_FALSE(object("Meter").activeSelf());
  // A second wind-up would have moved the pen again 1.3 s after the second press.
  EXPECT_EQ(object("Pen").localPosition(), Vec3(0.05f, 0.75f, 0.1786f));
}

}  // namespace
}  // namespace sf::game::test
