#pragma once
// A panel that plays coin bursts: coins start at one point, each flies through
// its own randomised middle point into a target, and each landing reports its
// share of an amount to the log. Coins are pooled; the pool only grows and
// hands out only coins that are not flying.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CoinTween;

class CoinTweenPanel final : public Component {
 public:
  static constexpr std::int32_t kBurstCoins = 20;

  Ref<GameObject> coinTemplate;
  Ref<GameObject> tweenParentTrans;
  std::vector<Ref<CoinTween>> coinTweens;
  // Render mode of the nearest canvas at or above the panel: overlay 0,
  // camera 1, world 2.
  std::int32_t canvasRenderMode = 0;
  Ref<GameObject> midTrans;

  void fields(FieldVisitor& v) override;
  void onCreate() override;

  // A burst of 20 coins from startPos into targetTrans; coin 0 carries
  // coinAmount / n plus the remainder, the others coinAmount / n. onComplete
  // runs once, when coin 0 lands.
  void ShowCoins(Vec3 startPos, Ref<GameObject> targetTrans, std::int32_t coinAmount, std::int32_t type,
                 const std::function<void()>& onComplete);
  // One coin with the whole amount at the fixed speed factor acce.
  void ShowSingleCoin(Vec3 startPos, Ref<GameObject> targetTrans, std::int32_t coinAmount, std::int32_t type,
                      std::int32_t acce, const std::function<void()>& onComplete);
  void TweenCompleteAction(std::int32_t index, std::int32_t finalcoin, std::int32_t timecoin,
                           const std::function<void()>& returnAction);
  void AddCoin(std::int32_t coin);
  // Free coins of the pool first, then new ones made from the template.
  std::vector<CoinTween*> GetTweenList(std::int32_t count);
  Vec3 GetMidPos(std::int32_t typeIndex);

 private:
  // GetTweenList into `out` (cleared first).
  void PickCoins(std::int32_t count, std::vector<CoinTween*>& out);
  std::vector<CoinTween*> burst_;  // the coins of the burst being started
};

}  // namespace sf::game
