/*
 * Works out the offer for the time away once, in onFirstFrame, and puts the result into
 * standbyRewardMoney and two labels. The stored stamp and the current clock give minutes, which
 * are raised by one, capped at kMaxMinutes and turned into money by RewardFor. A static flag,
 * shared by all instances, lets just the first one play the pop-in and ask to survive scene loads.
 */
#include "game/economy/standby_rewards.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/datetime.h"
#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/core/transform_tweens.h"
#include "game/economy/character_data.h"
#include "game/common/money.h"
#include "game/common/settings_keys.h"
#include "game/common/survive_loads.h"

namespace sf::game {

bool StandbyRewards::isNoDestroyHandler = true;

void StandbyRewards::fields(FieldVisitor& v) {
  field(v, "characterData", characterData);
  field(v, "timerText", timerText);
  field(v, "buttonText", buttonText);
  field(v, "standbyRewardMoney", standbyRewardMoney);
}

std::int32_t StandbyRewards::GetDeltaMinutes(const DateTime& startTimer, const DateTime& endTimer) {
  // The absolute value means that a clock set back before the stamp still counts as time away.
  return truncToInt32(std::fabs(totalMinutesBetween(startTimer, endTimer)));
}

std::int32_t StandbyRewards::RewardFor(std::int32_t level, std::int32_t countedMinutes) {
  const float rate = 1.0f + 0.2f * static_cast<float>(level);
  // The fraction is dropped before the factor 6 is applied. Level 5 with 60 minutes gives a rate
  // of 2, a bracket of 240 and an offer of 1440.
  const float bracket = 2.0f * (rate * static_cast<float>(countedMinutes));
  // Never negative, whatever level it is given.
  return std::max(multiplyMoney(6, truncToInt32(bracket)), 0);
}

void StandbyRewards::onFirstFrame() {
  firstTimeRun = readKey(keys::IsFirstTimeRun);
  if (isNoDestroyHandler) {
    if (firstTimeRun == 1) {
      // The second tween starts later, when the object may already be gone, so the callback holds
      // a Ref and checks it.
      Ref<GameObject> self = transform();
      tweenScale(transform(), {1.3f, 1.3f, 1.3f}, 0.3f).onComplete([self] {
        if (GameObject* g = self.get()) tweenScale(*g, {1.2f, 1.2f, 1.2f}, 0.2f);
      });
    }
    // Written after the read above, so firstTimeRun still tells what was stored before this start.
    writeKey(keys::IsFirstTimeRun, 1);
    isNoDestroyHandler = false;
    requestSurviveLoads(gameObject());
  }

  currentTime = clock().now();
  Log::info("程序开始时间：", formatDefaultText(currentTime).view());
  const std::string_view stamp = viewKey(keys::TheLastRunTime);
  Log::info("1111111111111:  ", stamp);
  // The stamp "0" ends the method here: no offer is computed and both labels keep their text.
  if (stamp == "0") {
    Log::info("22222222222222");
    return;
  }
  // A stamp that cannot be parsed leaves the date in year 1; the huge difference is then cut to
  // 240 minutes.
  if (auto parsed = parseMdy(stamp)) theLastRunTime = *parsed;
  const std::int32_t elapsed = GetDeltaMinutes(theLastRunTime, currentTime);
  Log::info("theLastRunTime", formatDefaultText(theLastRunTime).view());
  Log::info(intText(static_cast<std::int64_t>(elapsed) + 1), "_aaaaaa");
  // The extra minute makes the smallest count 1. An elapsed 61 becomes 62 and shows as "1 H 2
  // Min".
  const std::int32_t counted = std::min(addMoney(elapsed, 1), kMaxMinutes);
  const std::int32_t level = characterData ? characterData->standbyRewardLevel : 0;
  standbyRewardMoney = RewardFor(level, counted);
  const std::int32_t hours = counted / 60;
  const std::int32_t minutes = counted - 60 * hours;
  if (Text* t = timerText.get()) t->text = std::to_string(hours) + " H " + std::to_string(minutes) + " Min";
  if (Text* t = buttonText.get()) t->text = std::to_string(standbyRewardMoney);
  Log::info("待机总时间差(分钟)：", intText(counted), "（", intText(hours), "小时", intText(minutes),
            "分钟），待机奖励：", intText(standbyRewardMoney));
}

void StandbyRewards::onDestroy() { killTweens(transform(), false); }

void StandbyRewards::methods(MethodVisitor& m) {
  m.method("ClaimStandbyMoney", [this] { ClaimStandbyMoney(); });
}

void StandbyRewards::ClaimStandbyMoney() { gameObject().setActive(false); }

}  // namespace sf::game
