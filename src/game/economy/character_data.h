#pragma once
// The player's economy: the three upgrades, the money total, the launch
// parameters, the payout of a run and of the offline reward, and the
// analytics events. One per scene.

#include <cstdint>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CoinTweenPanel;
class StandbyRewards;

class CharacterData final : public Component {
 public:
  std::int32_t springPenLevel = 0;
  std::int32_t springPenMoney = 0;
  Ref<Text> springPenLevelText;
  Ref<Text> springPenMoneyText;
  float firstFlyHeight = 0.0f;
  float firstFlyRatio = 0.0f;
  std::int32_t elasticForce = 0;
  std::int32_t elasticForceLevel = 0;
  std::int32_t elasticForceMoney = 0;
  Ref<Text> elasticForceLevelText;
  Ref<Text> elasticForceMoneyText;
  float firstFlyDistance = 0.0f;
  std::int32_t standbyRewardLevel = 0;
  std::int32_t standbyRewardMoney = 0;
  Ref<Text> standbyRewardLevelText;
  Ref<Text> standbyRewardMoneyText;
  static std::int32_t totalMoney;
  Ref<Text> totalMoneyText;
  std::int32_t resultMoney = 0;

  // Analytics of the run.
  void GALevelStart();
  void GALevelComplete();
};

}  // namespace sf::game
