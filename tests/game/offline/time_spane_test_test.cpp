/*
 * Checks how time spent in the background becomes a standby reward. A pause stores the clock's
 * time under EndTime; a later focus takes the whole minutes between the two, caps them at 240,
 * multiplies them by the scene's ratio and writes the result to the log and a label. The tests
 * queue a notification, run a frame to deliver it, then read the log, the store and the label. The
 * static playing flag mutes both notifications.
 */
#include "game/offline/time_spane_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../economy/economy_test_support.h"
#include "game/offline/game_manager.h"

namespace sf::game::test {
namespace {

// The label starts as "before", so a test can tell an untouched label from a written one.
const char* kScene = R"({"objects": [
  {"name": "Manager", "components": [{"type": "GameManager"}]},
  {"name": "Away", "components": [{"type": "Text", "fields": {"text": "before"}},
    {"type": "TimeSpaneTest", "fields": {"standbyRewardRatio": 10, "timeText": "@away"}}], "id": "away"}]})";

class TimeSpaneTestTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    load(kScene);
    frames(1);
    // Lines logged while the scene starts are dropped, because the tests compare the whole list.
    logLines.clear();
  }
  void TearDown() override {
    // The flag is static and outlives the scene, so a test that sets it would otherwise mute the
    // next one.
    GameManager::isPlaying = false;
    GameFixture::TearDown();
  }
  TimeSpaneTest& timing() { return component<TimeSpaneTest>("Away"); }
  void pause(bool p) {
    engine_->queuePause(p);
    frames(1);
  }
  void focus(bool f) {
    engine_->queueFocus(f);
    frames(1);
  }
};

TEST_F(TimeSpaneTestTest, FiveMinutesAway) {
  pause(true);
  // The stored stamp has no leading zeros, unlike the start time logged on return.
  EXPECT_EQ(store_->getString("EndTime"), "2024/3/3 14:5:9");
  EXPECT_EQ(logLines, (std::vector<std::string>{"切换到后台True", "程序结束时间为2024/3/3 14:5:9"}));
  clock_->advanceMinutes(5);
  logLines.clear();
  focus(true);
  const std::string summary = "待机总时间差(分钟)：5（0小时5分钟），待机奖励：50";
  EXPECT_EQ(logLines, (std::vector<std::string>{"切换到前台True", "程序开始时间：2024-03-03 14:10:09", summary}));
  EXPECT_EQ(text("Away"), "程序开始时间：2024-03-03 14:10:09 " + summary);
  EXPECT_EQ(timing().StandbyReward(), 50);
}

TEST_F(TimeSpaneTestTest, CountIsCappedAndAbsolute) {
  struct Case {
    double minutes;
    const char* summary;
  };
  // 300 is cut to 240, or 4 h, and pays 240 x 10 = 2400; 125.9 drops its fraction to 125, or 2 h 5
  // min.
  const std::vector<Case> cases = {
      {300, "待机总时间差(分钟)：240（4小时0分钟），待机奖励：2400"},
      {125.9, "待机总时间差(分钟)：125（2小时5分钟），待机奖励：1250"},
      {-5, "待机总时间差(分钟)：5（0小时5分钟），待机奖励：50"},  // the clock was set back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    // Each pause stores a new EndTime, so a case measures only its own advance.
    pause(true);
    clock_->advanceMinutes(c.minutes);
    logLines.clear();
    focus(true);
    EXPECT_EQ(logLines.back(), c.summary);
    clock_->set(DateTime::fromFields(2024, 3, 3, 14, 5, 9));
  }
}

TEST_F(TimeSpaneTestTest, FalseNotificationsChangeNothing) {
  pause(false);
  focus(false);
  EXPECT_TRUE(logLines.empty());
  EXPECT_FALSE(store_->hasKey("EndTime"));
  EXPECT_EQ(text("Away"), "before");
}

TEST_F(TimeSpaneTestTest, NoEndTimeWritesOnlyTheFirstLine) {
  focus(true);
  EXPECT_EQ(logLines, (std::vector<std::string>{"切换到前台True", "程序开始时间：2024-03-03 14:05:09"}));
  EXPECT_EQ(text("Away"), "before");
}

TEST_F(TimeSpaneTestTest, EndTimeThatDoesNotParseKeepsThePreviousTime) {
  store_->setString("EndTime", "3/3/2024 14:5:9");  // the other stamp's pattern
  focus(true);
  // The component's time is still the default DateTime, so the gap is huge and hits the cap.
  EXPECT_EQ(logLines.back(), "待机总时间差(分钟)：240（4小时0分钟），待机奖励：2400");
  EXPECT_EQ(timing().EndTime(), DateTime{});

  // After a real background move the stored time is the last one written.
  pause(true);
  // The pause left 14:05:09 in the component too, so three minutes are counted despite the broken
  // text.
  store_->setString("EndTime", "not a time");
  clock_->advanceMinutes(3);
  focus(true);
  EXPECT_EQ(logLines.back(), "待机总时间差(分钟)：3（0小时3分钟），待机奖励：30");
}

TEST_F(TimeSpaneTestTest, QuitWritesAndSavesBeforeItsLastLine) {
  // Starts at a value other than 0, so the check also fails if the last line is never logged.
  std::size_t pendingAtLastLine = 99;
  Log::Token t = Log::subscribe([&](LogKind, const std::string& line) {
    if (line == "退出程序") pendingAtLastLine = store_->pendingWrites();
  });
  timing().onAppQuit();
  // The callback holds references to locals and must be gone before they are.
  Log::unsubscribe(t);
  EXPECT_EQ(store_->getString("EndTime"), "2024/3/3 14:5:9");
  EXPECT_EQ(pendingAtLastLine, 0u);
  EXPECT_EQ(logLines, (std::vector<std::string>{"程序结束时间为2024/3/3 14:5:9", "退出程序"}));
}

TEST_F(TimeSpaneTestTest, BackgroundSavesTheStore) {
  store_->setInt("TotalMoney", 5);
  // Queued without the pause() helper, which would run the frame before the subscription exists.
  engine_->queuePause(true);
  std::size_t pendingAfter = 99;
  Log::Token t = Log::subscribe([&](LogKind, const std::string& line) {
    if (line.rfind("程序结束时间为", 0) == 0) pendingAfter = store_->pendingWrites();
  });
  frames(1);
  Log::unsubscribe(t);
  // The two writes are TotalMoney and EndTime.
  EXPECT_EQ(pendingAfter, 2u);  // written, not yet saved when the line is logged
  EXPECT_EQ(store_->pendingWrites(), 0u);
}

TEST_F(TimeSpaneTestTest, NotificationsAreIgnoredWhileARunIsPlaying) {
  GameManager::isPlaying = true;
  pause(true);
  focus(true);
  EXPECT_TRUE(logLines.empty());
  EXPECT_FALSE(store_->hasKey("EndTime"));
  // The manager clears the flag when it is created.
  scene().requestReload();
  // The requested reload takes effect in this frame.
  frames(1);
  EXPECT_FALSE(GameManager::isPlaying);
}

TEST_F(TimeSpaneTestTest, WithoutALabelOnlyTheLabelIsSkipped) {
  load(
      R"({"objects": [{"name": "Bare", "components": [{"type": "TimeSpaneTest", "fields": {"standbyRewardRatio": 3}}]}]})");
  frames(1);
  pause(true);
  clock_->advanceMinutes(2);
  logLines.clear();
  focus(true);
  // Two minutes at this scene's ratio of 3 give 6.
  EXPECT_EQ(logLines.back(), "待机总时间差(分钟)：2（0小时2分钟），待机奖励：6");
  EXPECT_EQ(component<TimeSpaneTest>("Bare").StandbyReward(), 6);
}

// The summary names an amount that is never paid (the standby panel pays the
// offline reward), so a player's game keeps the label hidden; developer mode
// shows it, like the on-screen log. The count and its log lines are the same.
TEST_F(TimeSpaneTestTest, TheSummaryIsShownInDeveloperModeOnly) {
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer);
    // Each round gets a new engine, with the mode set before the scene loads.
    startEngine();
    engine_->app().developerMode = developer;
    load(kScene);
    frames(1);
    pause(true);
    clock_->advanceMinutes(5);
    logLines.clear();
    focus(true);
    EXPECT_EQ(logLines.back(), "待机总时间差(分钟)：5（0小时5分钟），待机奖励：50");
    EXPECT_EQ(component<Text>("Away").enabled(), developer);
    clock_->set(DateTime::fromFields(2024, 3, 3, 14, 5, 9));
  }
}

}  // namespace
}  // namespace sf::game::test
