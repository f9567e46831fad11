#pragma once
// The offline reward offered when the game starts again: the minutes since
// the last-run time stamp (at most 240) times a rate that grows with the
// standby reward upgrade. The first instance of a process pops its panel in
// (except on the very first start of the game) and survives scene loads.

#include <cstdint>

#include "engine/base/datetime.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CharacterData;

class StandbyRewards final : public Component {
 public:
  static constexpr std::int32_t kMaxMinutes = 240;

  Ref<CharacterData> characterData;
  Ref<Text> timerText;
  Ref<Text> buttonText;

 private:
  DateTime currentTime{};
  DateTime theLastRunTime{};  // 1 January of year 1 until a stamp is read

 public:
  std::int32_t standbyRewardMoney = 0;

 private:
  std::int32_t firstTimeRun = 0;
  static bool isNoDestroyHandler;

 public:
  void fields(FieldVisitor& v) override;
  void onFirstFrame() override;
  void onDestroy() override;
  void methods(MethodVisitor& m) override;

  // Whole minutes of the absolute difference, fractions dropped.
  static std::int32_t GetDeltaMinutes(const DateTime& startTimer, const DateTime& endTimer);
  // The offer for a number of counted minutes at a standby reward level.
  static std::int32_t RewardFor(std::int32_t level, std::int32_t countedMinutes);
  void ClaimStandbyMoney();

  const DateTime& CurrentTime() const { return currentTime; }
  const DateTime& TheLastRunTime() const { return theLastRunTime; }
  // A new process starts with the flag set (tests).
  static void ResetProcessFlagForTests() { isNoDestroyHandler = true; }
};

}  // namespace sf::game
