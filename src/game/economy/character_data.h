#pragma once
// The player's economy: the three upgrades, the money total, the launch
// parameters, the payout of a run and of the offline reward, and the
// analytics events. One per scene.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "game/common/settings_keys.h"

namespace sf::game {

class CoinTweenPanel;
class StandbyRewards;

class CharacterData final : public Component {
 public:
  static constexpr std::int32_t kMaxLevel = 50;
  static constexpr std::int32_t kPriceStep = 280;

  std::int32_t springPenLevel = 0;
  std::int32_t springPenMoney = 0;
  Ref<Text> springPenLevelText;
  Ref<Text> springPenMoneyText;

 private:
  Ref<Button> springPenBtn;
  Ref<GameObject> springPenArrow;

 public:
  float firstFlyHeight = 0.0f;
  float firstFlyRatio = 0.0f;
  std::int32_t elasticForce = 0;
  std::int32_t elasticForceLevel = 0;
  std::int32_t elasticForceMoney = 0;
  Ref<Text> elasticForceLevelText;
  Ref<Text> elasticForceMoneyText;

 private:
  Ref<Button> elasticForceBtn;
  Ref<GameObject> elasticForceArrow;

 public:
  float firstFlyDistance = 0.0f;
  std::int32_t standbyRewardLevel = 0;
  std::int32_t standbyRewardMoney = 0;
  Ref<Text> standbyRewardLevelText;
  Ref<Text> standbyRewardMoneyText;

 private:
  Ref<Button> standbyRewardBtn;
  Ref<GameObject> standbyRewardArrow;

 public:
  static std::int32_t totalMoney;
  Ref<Text> totalMoneyText;
  Ref<Button> resultMoneyBtn;
  std::int32_t resultMoney = 0;
  Ref<CoinTweenPanel> coinTweenPanel;
  Ref<GameObject> totalCoinPos;
  Ref<GameObject> resultCoinPos;
  Ref<GameObject> standbyPanel;
  Ref<StandbyRewards> standbyRewards;
  Ref<Button> standbyBtn;
  Ref<GameObject> pen;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;
  void methods(MethodVisitor& m) override;
  void dumpState(nlohmann::json& out) const override;

  // Purchases, bound to the upgrade buttons.
  void SpringPen();
  void ElasticForce();
  void StandbyReward();
  // Makes each upgrade button interactable (arrow shown) when the total
  // covers its price, and not (arrow hidden) when it does not.
  void CompareMoney();
  void FirstFlyHeight();
  void FirstFlyDistance();
  // Counts the money label from _TotalMoney to _TotalMoney + money over 1 s.
  void CountMoney(std::int32_t _TotalMoney, std::int32_t money);

  // Payout of a run and claim of the offline reward.
  void ResultMoney();
  void ClaimStandbyMoney();
  void CloseStandbyPanel();
  void Restart();

  // Analytics of the run.
  void GALevelStart();
  void GALevelComplete();
  void GAPropLevel(std::string_view propName, std::int32_t levelNumber);

  // The launch parameters for the given levels (single precision).
  static float FirstFlyHeightFor(std::int32_t level, float ratio);
  static float FirstFlyDistanceFor(std::int32_t level);
  // The price of the next level at `level`: the initial price (the key's
  // default) plus 280 for every level above 1.
  static std::int32_t PriceAt(const IntKey& moneyKey, std::int32_t level);

 private:
  struct Upgrade {
    std::int32_t& level;
    std::int32_t& money;
    Ref<Text>& levelText;
    Ref<Text>& moneyText;
    Ref<Button>& btn;
    Ref<GameObject>& arrow;
    IntKey levelKey;
    IntKey moneyKey;
    std::string_view analyticsName;
  };
  std::array<Upgrade, 3> upgrades();
  // Read the store, bringing what the game cannot have written into range
  // (levels 1 to 50, the price of the level, a total not below 0).
  void ReadLevels();
  void ReadUpgrade(Upgrade& u);
  static std::int32_t ReadTotalMoney();
  // Every change of the money starts from the stored total, so that no
  // change is made to a value the store does not hold.
  void TakeStoredMoney();
  void Buy(Upgrade& u, int effect);
  void PulsePen();

  // The claim button was interactable in the scene and is held back until
  // the first frame (onCreate).
  bool claimHeldUntilFirstFrame = false;
};

}  // namespace sf::game
