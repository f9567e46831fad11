/*
 * Stamps the time the app is left and, on return, turns the gap into minutes and a reward figure.
 * onAppPause and onAppQuit go through StartTiming, which writes the stamp to the settings, and
 * then save the store; onAppFocus goes through StopTiming, which reads the stamp back. The stored
 * text links the two, so a gap can span two processes.
 */
#include "game/offline/time_spane_test.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "game/common/money.h"
#include "game/common/settings_keys.h"
#include "game/offline/game_manager.h"
#include "game/economy/standby_rewards.h"

namespace sf::game {

void TimeSpaneTest::fields(FieldVisitor& v) {
  field(v, "standbyRewardRatio", standbyRewardRatio);
  field(v, "timeText", timeText);
  field(v, "paused", paused);
}

void TimeSpaneTest::onCreate() {
  if (app().developerMode) return;
  // Only the label is switched off; StopTiming still measures, sets its text and logs.
  if (Text* label = timeText.get()) label->setEnabled(false);
}

void TimeSpaneTest::onFirstFrame() { player = gameObject().scene().findWithTag("Player"); }

void TimeSpaneTest::onAppPause(bool pause) {
  if (GameManager::isPlaying) return;
  paused = pause;
  if (!pause) return;
  Log::info("切换到后台True");
  StartTiming();
  store().save();
}

void TimeSpaneTest::onAppFocus(bool focus) {
  if (GameManager::isPlaying) return;
  paused = focus;
  if (!focus) return;
  Log::info("切换到前台True");
  StopTiming();
}

void TimeSpaneTest::onAppQuit() {
  // Unlike pause and focus, quitting stamps the time during a run too.
  StartTiming();
  store().save();
  Log::info("退出程序");
}

void TimeSpaneTest::methods(MethodVisitor& m) {
  m.method("StartTiming", [this] { StartTiming(); });
  m.method("StopTiming", [this] { StopTiming(); });
}

std::int32_t TimeSpaneTest::GetDeltaMinutes(const DateTime& startTimer, const DateTime& endTimer) {
  return StandbyRewards::GetDeltaMinutes(startTimer, endTimer);
}

void TimeSpaneTest::StartTiming() {
  endTime = clock().now();
  const std::string text = formatYmd(endTime);
  writeKey(keys::EndTime, text);
  Log::info("程序结束时间为" + text);
}

void TimeSpaneTest::StopTiming() {
  currentTime = clock().now();
  const std::string text = readKey(keys::EndTime);
  Log::info("程序开始时间：" + formatDefault(currentTime));
  if (text == "0") return;
  // Text that cannot be parsed leaves endTime at its previous value.
  if (auto parsed = parseYmd(text)) endTime = *parsed;
  // The cap comes before the split and the reward: 500 minutes away count as 240, shown as 4 hours
  // 0 minutes, and 135 give 2 hours 15.
  const std::int32_t minutes = std::min(GetDeltaMinutes(endTime, currentTime), kMaxMinutes);
  standbyReward = multiplyMoney(standbyRewardRatio, minutes);
  const std::int32_t hours = minutes / 60;
  const std::int32_t rest = minutes - 60 * hours;
  const std::string summary = "待机总时间差(分钟)：" + std::to_string(minutes) + "（" + std::to_string(hours) + "小时" +
                              std::to_string(rest) + "分钟），待机奖励：" + std::to_string(standbyReward);
  if (Text* t = timeText.get()) t->text = "程序开始时间：" + formatDefault(currentTime) + " " + summary;
  Log::info(summary);
}

}  // namespace sf::game
