/*
 * Drives the vibration switch and its pulses from scene load to Java call, with a recording bridge
 * in place of the device. Loading a scene with a manager turns the stored integer into an on/off
 * state; triggers then either log that the switch is off or go on through AndroidTaptic to the
 * bridge, whose recorded calls the tests compare. The state, the listeners and the platform texts
 * outlive a single object, so the fixture and some tests reset them by hand. The last tests follow
 * the same state through a button that shows and flips it.
 */
#include "game/feedback/vibrator_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../economy/economy_test_support.h"
#include "engine/android/platform_info.h"
#include "game/feedback/switch_button_ui.h"
#include "recording_java_bridge.h"

namespace sf::game::test {
namespace {

// The API number in this text picks the Java call: with 26 a VibrationEffect is built first, with
// 25 vibrate is called directly.
constexpr const char* kApi26 = "Android OS 8.0.0 / API-26 (OPR6/4631114)";
constexpr const char* kApi25 = "Android OS 7.1.1 / API-25 (NMF26X/4114)";

const char* kManagerScene = R"({"objects": [{"name": "Vibrator", "components": [{"type": "VibratorManager"}]}]})";

// The "@vib" references point to the id on the same object, so btn and btnImg resolve to the
// Button and Image beside the VibratorBtnUI.
const char* kButtonScene = R"({"objects": [
  {"name": "Vibrator", "components": [{"type": "VibratorManager"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "VibBtn", "id": "vib", "components": [
      {"type": "Button"}, {"type": "Image", "fields": {"sprite": "none"}},
      {"type": "VibratorBtnUI", "fields": {"btn": "@vib", "btnImg": "@vib",
        "vibratorOnSprite": "vib_on", "vibratorOffSprite": "vib_off"}}]}]}]})";

class VibratorManagerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    setJavaBridge(&bridge);
    // API 26 and a phone model are the defaults; a test that needs a pad must set its model before
    // loading, as the last one does.
    setOperatingSystemDescription(kApi26);
    setDeviceModel("Google Pixel 7");
  }
  void TearDown() override {
    // The bridge is a member of the fixture, so the global pointer has to be cleared before the
    // fixture is destroyed.
    setJavaBridge(nullptr);
    clearPlatformInfoOverrides();
    GameFixture::TearDown();
  }
  RecordingJavaBridge bridge;
};

TEST_F(VibratorManagerTest, SwitchIsOnExactlyWhenTheStoredValueIsOne) {
  struct Case {
    bool stored;
    std::int32_t value;
    bool on;
  };
  // With nothing stored the switch starts on. A stored 2 or -1 counts as off, and loading writes
  // it back as 0.
  for (const Case& c :
       std::vector<Case>{{false, 0, true}, {true, 1, true}, {true, 0, false}, {true, 2, false}, {true, -1, false}}) {
    SCOPED_TRACE(c.value);
    VibratorManager::ResetForTests();
    store_->deleteAll();
    if (c.stored) store_->setInt("VibratorEnable", c.value);
    load(kManagerScene);
    EXPECT_EQ(VibratorManager::VibratorEnabled(), c.on);
    // The fallback 99 can match neither 1 nor 0, so this also fails if loading stored nothing.
    EXPECT_EQ(store_->getInt("VibratorEnable", 99), c.on ? 1 : 0);
  }
}

TEST_F(VibratorManagerTest, OffUntilAManagerExistsAndWhenSwitchedOff) {
  // No manager is loaded yet, so this trigger is refused although nothing was stored as off.
  VibratorManager::Trigger(3);
  EXPECT_EQ(logLines, std::vector<std::string>{"[VibratorManager]:VibratorEnable==False"});
  store_->setInt("VibratorEnable", 0);
  load(kManagerScene);
  VibratorManager::Trigger(3);
  EXPECT_EQ(countLines("[VibratorManager]:VibratorEnable==False"), 2);
  EXPECT_TRUE(bridge.pulses.empty());
}

TEST_F(VibratorManagerTest, EveryLevelIsLoggedAndOnlyKnownTypesPulse) {
  load(kManagerScene);
  struct Case {
    std::int32_t level;
    const char* os;
    std::vector<std::string> pulses;
  };
  const std::string oneShot = "createOneShot (JI)Landroid/os/VibrationEffect;";
  const std::string waveform = "createWaveform ([J[II)Landroid/os/VibrationEffect;";
  const std::string withEffect = "vibrate (Landroid/os/VibrationEffect;)V";
  // The pulse of each type is the taptic tests' business; here: every level
  // reaches it and is logged, known or not.
  const std::vector<Case> cases = {
      {1, kApi26, {oneShot, withEffect}}, {4, kApi26, {waveform, withEffect}}, {7, kApi26, {}}, {-1, kApi26, {}},
      {3, kApi25, {"vibrate (J)V"}},      {6, kApi25, {"vibrate ([JI)V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.os);
    AndroidTaptic::ResetForTests();
    setOperatingSystemDescription(c.os);
    bridge.pulses.clear();
    logLines.clear();
    VibratorManager::Trigger(c.level);
    EXPECT_EQ(bridge.pulses, c.pulses);
    EXPECT_EQ(logLines, std::vector<std::string>{"[VibratorManager]:Trigger" + std::to_string(c.level)});
  }
}

TEST_F(VibratorManagerTest, FailuresAreLoggedAndNeverReachTheCaller) {
  load(kManagerScene);
  bridge.vibrateThrows = true;
  EXPECT_NO_THROW(VibratorManager::Trigger(3));
  // The exception text is the only line: a throwing pulse skips the trigger line.
  EXPECT_EQ(logLines, std::vector<std::string>{"java.lang.IllegalStateException: motor stuck"});

  // An operating-system text without a level: the message is logged instead.
  bridge.vibrateThrows = false;
  AndroidTaptic::ResetForTests();
  setOperatingSystemDescription("Android OS 8.0.0 / API-xx");
  logLines.clear();
  EXPECT_NO_THROW(VibratorManager::Trigger(1));
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("API-xx"), std::string::npos) << logLines[0];

  // A missing handle is caught inside the pulse; the trigger line follows.
  AndroidTaptic::ResetForTests();
  setOperatingSystemDescription(kApi26);
  bridge.vibrateHitsNull = true;
  logLines.clear();
  EXPECT_NO_THROW(VibratorManager::Trigger(2));
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_NE(logLines[0].find("vibrator gone"), std::string::npos) << logLines[0];
  EXPECT_EQ(logLines[1], "[VibratorManager]:Trigger2");
}

TEST_F(VibratorManagerTest, UpdateTriggerSendsAtMostOncePerIntervalOfGameTime) {
  load(kManagerScene);
  auto everyFrame = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      VibratorManager::UpdateTrigger(2, 0.5f);
    }
  };
  // At 60 frames a second, 29 frames make 0.483 s and 31 make 0.517 s, so the first send falls
  // between them. The 60 frames after the pause bring game time to about 1.52 s, hence three
  // sends.
  everyFrame(29);  // game time below 0.5 s
  EXPECT_EQ(countLines("[VibratorManager]:Trigger2"), 0);
  everyFrame(2);
  EXPECT_EQ(countLines("[VibratorManager]:Trigger2"), 1);
  engine_->time().timeScale = 0.0f;
  everyFrame(120);  // two seconds with game time standing still
  EXPECT_EQ(countLines("[VibratorManager]:Trigger2"), 1);
  engine_->time().timeScale = 1.0f;
  everyFrame(60);
  EXPECT_EQ(countLines("[VibratorManager]:Trigger2"), 3);
}

TEST_F(VibratorManagerTest, PadAndPodModelsAreRecognisedCaseSensitively) {
  // The match may sit anywhere in the model, as "Galaxy Tab Pad" shows.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"iPad8,1", true}, {"iPod touch", true}, {"Galaxy Tab Pad", true}, {"Google Pixel 7", false},
      {"ipad", false},   {"IPOD", false},      {"iPAD", false},          {"", false},
  };
  for (const auto& [model, expected] : cases) {
    setDeviceModel(model);
    EXPECT_EQ(VibratorManager::IsiPadOriPod(), expected) << model;
  }
}

TEST_F(VibratorManagerTest, BindEventTellsEveryListenerInOrder) {
  load(kManagerScene);
  std::vector<std::string> told;
  VibratorManager::BindEvent([&](bool on) { told.push_back(std::string("a") + (on ? "1" : "0")); });
  VibratorManager::BindEvent([&](bool on) { told.push_back(std::string("b") + (on ? "1" : "0")); });
  VibratorManager::Switch();
  // Binding tells the whole list at once: a alone, then a again with b. Switch then tells both the
  // new state.
  EXPECT_EQ(told, (std::vector<std::string>{"a1", "a1", "b1", "a0", "b0"}));
  EXPECT_EQ(store_->getInt("VibratorEnable"), 0);
}

TEST_F(VibratorManagerTest, ToggleButtonShowsAndFlipsTheSwitch) {
  load(kButtonScene);
  frames(1);
  EXPECT_EQ(component<Image>("VibBtn").sprite, "vib_on");
  click("VibBtn");
  EXPECT_FALSE(VibratorManager::VibratorEnabled());
  EXPECT_EQ(component<Image>("VibBtn").sprite, "vib_off");
  // The click flips the switch before it triggers, so switching off logs the refusal and switching
  // on pulses with level 1.
  EXPECT_EQ(countLines("[VibratorManager]:VibratorEnable==False"), 1);
  click("VibBtn");
  EXPECT_TRUE(VibratorManager::VibratorEnabled());
  EXPECT_EQ(component<Image>("VibBtn").sprite, "vib_on");
  EXPECT_EQ(countLines("[VibratorManager]:Trigger1"), 1);
}

TEST_F(VibratorManagerTest, DestroyedButtonsAreDroppedFromTheListeners) {
  load(kButtonScene);
  frames(1);
  for (int i = 0; i < 3; ++i) {
    scene().requestReload();
    frames(2);
  }
  // The load and three reloads create four buttons in turn; listeners left behind would raise this
  // count.
  EXPECT_EQ(VibratorManager::ListenerCount(), 1u);
  click("VibBtn");
  EXPECT_EQ(component<Image>("VibBtn").sprite, "vib_off");
  EXPECT_EQ(VibratorManager::ListenerCount(), 1u);
}

TEST_F(VibratorManagerTest, ButtonHidesOnPadsAndNeverSubscribes) {
  setDeviceModel("iPad13,4");
  load(kButtonScene);
  frames(2);
  EXPECT_FALSE(scene().findByPath("Canvas/VibBtn")->activeSelf());
  EXPECT_EQ(VibratorManager::ListenerCount(), 0u);
  // The hidden button has no click handler either.
  EXPECT_EQ(scene().findByPath("Canvas/VibBtn")->getComponent<Button>()->listenerCount(), 0u);
}

}  // namespace
}  // namespace sf::game::test
