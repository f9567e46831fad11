#pragma once
// Measures how long the app stayed in the background: stores the time it left
// in "EndTime" (and saves the settings store), and on return shows the minutes
// away (at most 240) times a rate on its label. The amount is shown only, and
// only in developer mode (AppInfo::developerMode): in a player's game the
// label stays hidden, since the offline reward paid is the standby panel's.

#include <cstdint>

#include "engine/base/datetime.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class TimeSpaneTest final : public Component {
 public:
  static constexpr std::int32_t kMaxMinutes = 240;

 private:
  DateTime currentTime{};
  DateTime endTime{};  // 1 January of year 1 until a time is written or read

 public:
  std::int32_t standbyRewardRatio = 0;

 private:
  std::int32_t standbyReward = 0;

 public:
  Ref<Text> timeText;
  bool paused = false;

 private:
  Ref<GameObject> player;  // the object tagged "Player", found at the first frame

 public:
  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void onAppPause(bool pause) override;
  void onAppFocus(bool focus) override;
  void onAppQuit() override;
  void methods(MethodVisitor& m) override;

  void StartTiming();
  void StopTiming();
  static std::int32_t GetDeltaMinutes(const DateTime& startTimer, const DateTime& endTimer);

  std::int32_t StandbyReward() const { return standbyReward; }
  const DateTime& EndTime() const { return endTime; }
};

}  // namespace sf::game
