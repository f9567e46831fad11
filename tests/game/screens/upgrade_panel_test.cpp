/*
 * Drives an upgrade panel through small JSON scenes, frame by frame, and checks what it does to
 * the objects wired to it. The fixture loads a scene with two animators, a switched-off meter and
 * the panel with its label and close button. Tests then step frames, read label scales and
 * animator speeds, and click the button through the engine, whose handler runs when the next frame
 * is stepped. The last test loads its own scene to follow the handover from panel to meter.
 */
#include "game/screens/upgrade_panel.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/ui.h"
#include "game_scene_test.h"

namespace sf::game::test {
namespace {

class UpgradePanelTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    load(R"({"objects": [
      {"name": "Giant", "id": "giant", "components": [{"type": "Animator"}]},
      {"name": "Pen", "id": "pen", "components": [{"type": "Animator"}]},
      {"name": "Meter", "id": "meter", "active": false},
      {"name": "Upgrade", "id": "upgrade", "components": [{"type": "UpgradePanel", "fields": {
         "spinPanel": "@meter", "text": "@label", "giantAnim": "@giant", "penAnim": "@pen"}}],
       "children": [
         {"name": "Label", "id": "label", "scale": [1, 1, 1]},
         {"name": "Close", "components": [{"type": "Button", "fields": {"onClick": ["@upgrade.ClosePanel"]}}]}]}]})");
  }
  Vec3 label() { return object("Upgrade/Label").localScale(); }
};

TEST_F(UpgradePanelTest, HoldsTheGiantAndThePenStill) {
  frames(1);
  EXPECT_EQ(component<Animator>("Giant").speed, 0.0f);
  EXPECT_EQ(component<Animator>("Pen").speed, 0.0f);
}

TEST_F(UpgradePanelTest, LabelPulsesFromItsSceneScaleThenBetweenPointEightAndPointNine) {
  frames(1);
  const double start = now();  // the first pulse is called in the next frame
  frames(1);
  const double firstPulse = now();
  EXPECT_GT(firstPulse, start);
  frames(1);
  EXPECT_LT(label().x, 1.0f);
  EXPECT_GT(label().x, 0.9f);  // on its way down from the scene's 1
  // The first pulse covers 0.1 in each half second: 1 to 0.9 here, then 0.8 by a full second.
  runUntil(firstPulse + 0.5);
  EXPECT_EQ(label(), Vec3(0.9f, 0.9f, 0.9f));
  // Every later pulse starts about where the one before ended, at 0.8: the
  // label swings between 0.8 and 0.9.
  for (int second = 1; second <= 3; ++second) {
    // Both start outside the 0.8 to 0.9 range, so the first frame of each window replaces them.
    float lowest = 2, highest = 0;
    // Each window lasts a second, the first from 0.5 to 1.5 after the first pulse, long enough to
    // meet both ends of the swing.
    while (now() < firstPulse + 0.5 + second) {
      frames(1);
      lowest = std::min(lowest, label().x);
      highest = std::max(highest, label().x);
      ASSERT_EQ(label().x, label().z);
    }
    EXPECT_GE(lowest, 0.8f);
    // Frames need not land exactly on the turning point, so the extreme only has to come within a
    // thousandth.
    EXPECT_NEAR(lowest, 0.8f, 1e-3) << "second " << second;
    EXPECT_LE(highest, 0.9f);
    EXPECT_NEAR(highest, 0.9f, 1e-3) << "second " << second;
  }
}

TEST_F(UpgradePanelTest, ClosingSwitchesOnTheMeterAndLetsTheRunningPulseEnd) {
  frames(1);
  frames(1);
  const double firstPulse = now();
  // Halfway through the shrink from 1 to 0.9, so the click lands while a pulse is running.
  runUntil(firstPulse + 0.25);
  engine_->queueClick(&component<Button>("Upgrade/Close"));
  frames(1);
  EXPECT_TRUE(object("Meter").activeSelf());
  EXPECT_FALSE(object("Upgrade").activeSelf());
  // The label is a child of the panel just switched off, yet its scale must still reach 0.8.
  runUntil(firstPulse + 1.1);
  EXPECT_EQ(label(), Vec3(0.8f, 0.8f, 0.8f));
  runUntil(firstPulse + 4.0);
  EXPECT_EQ(label(), Vec3(0.8f, 0.8f, 0.8f)) << "no pulse after closing";
  EXPECT_EQ(component<Animator>("Giant").speed, 0.0f);
}

TEST_F(UpgradePanelTest, ClosingHandsTheScreenToTheTimingMeter) {
  // The fixture's meter has no components, so this scene gives it a Spin that shares the pen and
  // giant with the panel.
  load(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Giant", "id": "giant", "components": [{"type": "Animator"}]},
    {"name": "Pen", "id": "pen", "components": [{"type": "Animator"}]},
    {"name": "Meter", "id": "meter", "active": false, "components": [{"type": "Spin", "fields": {
       "pointer": "@pointer", "duration": 1, "minAngle": -60, "maxAngle": 60, "pen": "@pen", "giantAnim": "@giant",
       "textPanel": "@labels"}}],
     "children": [{"name": "Pointer", "id": "pointer"}, {"name": "Labels", "id": "labels", "active": false}]},
    {"name": "Upgrade", "id": "upgrade", "components": [{"type": "UpgradePanel", "fields": {
       "spinPanel": "@meter", "text": "@label", "giantAnim": "@giant", "penAnim": "@pen"}}],
     "children": [
       {"name": "Label", "id": "label"},
       {"name": "Close", "components": [{"type": "Button", "fields": {"onClick": ["@upgrade.ClosePanel"]}}]}]}]})");
  frames(30);
  EXPECT_EQ(object("Meter/Pointer").rotation(), Quat{}) << "the meter does not swing under the upgrade panel";
  // The tap on the close control: the meter comes up and starts swinging, and
  // that same tap is not taken as the launch press.
  engine_->queueClick(&component<Button>("Upgrade/Close"));
  press();
  frames(1);
  EXPECT_TRUE(object("Meter").activeInHierarchy());
  // The labels come on only with a launch press, so their staying off shows the closing tap was
  // not taken as one.
  EXPECT_FALSE(object("Meter/Labels").activeSelf());
  frames(30);
  EXPECT_NE(object("Meter/Pointer").rotation(), Quat{});
  // Closing the panel does not release the animators; they stay at 0 while the pointer swings,
  // until the next press sets them to 1.
  EXPECT_EQ(component<Animator>("Giant").speed, 0.0f);
  EXPECT_EQ(component<Animator>("Pen").speed, 0.0f);
  press();
  frames(1);
  EXPECT_TRUE(object("Meter/Labels").activeSelf());
  EXPECT_EQ(component<Animator>("Giant").speed, 1.0f);
  EXPECT_EQ(component<Animator>("Pen").speed, 1.0f);
}

}  // namespace
}  // namespace sf::game::test
