/*
 * Plays keyframe animations inside a real Engine and checks the resulting transforms, state names
 * and state times. Each test loads a scene from JSON text, steps it with frames() at a fixed time
 * step, and looks up objects by path. The fixed step makes every expected pose a matter of simple
 * interpolation between two keys.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"

namespace sf {
namespace {

// A figure whose arm swings from 0 to 90 degrees about Z and moves 2 units
// along X in one second (state "Idle", looping), and a jump state that lifts
// the root by 1 in half a second and holds there.
const char* kFigure = R"({"objects": [{"name": "Figure", "components": [{"type": "Animator", "fields": {
    "states": ["Idle", "Jump"], "stateParameters": ["", "isJump"], "loopingStates": ["Idle"],
    "keyStates":    ["Idle", "Idle", "Jump", "Jump"],
    "keyTargets":   ["Arm", "Arm", "", ""],
    "keyTimes":     [0, 1, 0, 0.5],
    "keyPositions": [[0, 0, 0], [2, 0, 0], [0, 0, 0], [0, 1, 0]],
    "keyEulers":    [[0, 0, 0], [0, 0, 90], [0, 0, 0], [0, 0, 0]]}}],
  "children": [{"name": "Arm"}]}]})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAnimationComponents();
    store_ = SettingsStore::inMemory();
    // setStore receives a raw pointer while store_ keeps ownership, so the store must stay alive
    // as long as it is installed.
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    installAnimation(*engine_);
  }
  void TearDown() override {
    // The engine goes first, while the store is still installed; the global pointer is then
    // cleared before the store_ member is destroyed.
    engine_.reset();
    setStore(nullptr);
  }
  void load(const char* text) { engine_->scene().loadText(text, "anim.json"); }
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  // The result is dereferenced unchecked, so the path must name an object in a scene that load()
  // has already read.
  GameObject& obj(const char* path) { return *engine_->scene().findByPath(path); }
  Animator& anim() { return *obj("Figure").getComponent<Animator>(); }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(AnimatorTest, PlaysKeyedLocalTransformsBetweenKeys) {
  load(kFigure);
  frames(5);  // 0.5 s
  EXPECT_EQ(anim().currentState(), "Idle");
  // Half of the one-second clip has passed: 0.5 * 2 = 1 unit and 0.5 * 90 = 45 degrees.
  EXPECT_NEAR(obj("Figure/Arm").localPosition().x, 1.0f, 1e-4f);
  EXPECT_NEAR(obj("Figure/Arm").localEulerAngles().z, 45.0f, 1e-3f);
  frames(7);  // 1.2 s: the looping clip went round once
  // 1.2 s wraps to 0.2 s, and 0.2 * 2 = 0.4.
  EXPECT_NEAR(obj("Figure/Arm").localPosition().x, 0.4f, 1e-3f);
  EXPECT_NEAR(anim().stateTime(), 0.2f, 1e-4f);
}

TEST_F(AnimatorTest, SpeedZeroHoldsThePose) {
  load(kFigure);
  frames(3);
  anim().speed = 0;
  Vec3 pos = obj("Figure/Arm").localPosition();
  float t = anim().stateTime();
  frames(20);
  // Exact equality, as a held animator must not recompute the pose at all.
  EXPECT_EQ(obj("Figure/Arm").localPosition(), pos);
  EXPECT_EQ(anim().stateTime(), t);
  // Holding writes nothing: a pose set by someone else stays.
  obj("Figure/Arm").setLocalPosition({9, 9, 9});
  frames(2);
  EXPECT_EQ(obj("Figure/Arm").localPosition(), (Vec3{9, 9, 9}));
  // Speed 1 plays on from where it held.
  anim().speed = 1;
  frames(1);
  // t is about 0.3, so one more frame gives 2 * 0.4 = 0.8; time spent at speed 0 is not caught up.
  EXPECT_NEAR(obj("Figure/Arm").localPosition().x, 2.0f * (t + 0.1f), 1e-3f);
}

TEST_F(AnimatorTest, AnimatorHeldFromTheStartShowsTheFirstPoseOnly) {
  load(kFigure);
  anim().speed = 0;
  // Moved off the first key so that the single write of the starting pose can be seen. The second
  // move below must then survive.
  obj("Figure/Arm").setLocalPosition({5, 0, 0});
  frames(1);
  EXPECT_EQ(obj("Figure/Arm").localPosition(), (Vec3{0, 0, 0}));
  obj("Figure/Arm").setLocalPosition({5, 0, 0});
  frames(10);
  EXPECT_EQ(obj("Figure/Arm").localPosition(), (Vec3{5, 0, 0}));
  EXPECT_EQ(anim().stateTime(), 0.0f);
}

TEST_F(AnimatorTest, BoolParameterSwitchesStateAndOneShotClipHoldsItsEnd) {
  load(kFigure);
  frames(2);
  EXPECT_FALSE(anim().getBool("isJump"));
  // A parameter shows in the dump once it is set, not before.
  nlohmann::json before;
  anim().dumpState(before);
  EXPECT_TRUE(before["animatorParameters"].empty()) << before.dump();
  // isJump belongs to "Jump" because both stand at index 1 of their lists. The switch shows in the
  // next frame.
  anim().setBool("isJump", true);
  EXPECT_TRUE(anim().getBool("isJump"));
  frames(1);
  EXPECT_EQ(anim().currentState(), "Jump");
  EXPECT_NEAR(anim().stateTime(), 0.1f, 1e-6f);  // the new clip starts from its beginning
  // 0.1 s of a 0.5 s rise of 1 unit is 0.2; after two more frames it is 0.3 / 0.5 = 0.6.
  EXPECT_NEAR(obj("Figure").localPosition().y, 0.2f, 1e-4f);
  frames(2);
  EXPECT_NEAR(obj("Figure").localPosition().y, 0.6f, 1e-4f);
  frames(10);
  EXPECT_FLOAT_EQ(obj("Figure").localPosition().y, 1.0f);  // holds the last key
  nlohmann::json dump;
  anim().dumpState(dump);
  EXPECT_EQ(dump["animatorState"], "Jump");
  EXPECT_EQ(dump["animatorParameters"]["isJump"], true);
  anim().setBool("isJump", false);
  // With its parameter false, Jump gives way to Idle, whose own parameter is empty.
  frames(1);
  EXPECT_EQ(anim().currentState(), "Idle");
}

TEST_F(AnimatorTest, MismatchedKeyListsAreReportedOnceAndDoNothing) {
  std::vector<std::string> errors;
  auto token = Log::subscribe([&](LogKind k, const std::string& m) {
    if (k == LogKind::Error) errors.push_back(m);
  });
  load(R"({"objects": [{"name": "Bad", "components": [{"type": "Animator", "fields": {
      "keyTimes": [0, 1], "keyPositions": [[1, 1, 1]]}}]}]})");
  // Differs from the only key, (1, 1, 1), so a write by the animator would show. Five frames then
  // prove that the error is logged once and not per frame.
  obj("Bad").setLocalPosition({3, 3, 3});
  frames(5);
  // The subscriber refers to the local errors list, so it is removed before the ASSERT, which may
  // leave the test early.
  Log::unsubscribe(token);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Animator on \"Bad\": keyPositions has 1 entries for 2 keys; the animator does nothing");
  EXPECT_EQ(obj("Bad").localPosition(), (Vec3{3, 3, 3}));
}

TEST_F(AnimatorTest, DefaultStateHoldsEveryKeyWhenNoStatesAreNamed) {
  load(R"({"objects": [{"name": "Pen", "components": [{"type": "Animator", "fields": {
      "keyTimes": [0, 0.4], "keyScales": [[1, 1, 1], [1, 0.5, 1]]}}]}]})");
  frames(2);
  Animator& a = *obj("Pen").getComponent<Animator>();
  EXPECT_EQ(a.currentState(), "Default");
  // 0.2 s is half of 0.4 s, so the scale is halfway from 1 to 0.5. The later frames pass the last
  // key, where the clip holds.
  EXPECT_NEAR(obj("Pen").localScale().y, 0.75f, 1e-4f);
  frames(5);
  EXPECT_FLOAT_EQ(obj("Pen").localScale().y, 0.5f);
}

}  // namespace
}  // namespace sf
