#pragma once
// The shop's fixture scene: three upgrade rows (arrow, then the button with
// its level and price labels), the money label, the pen, the result and
// standby panels and a coin burst panel.

#include <string>

namespace sf::game::test {

inline std::string upgradeRow(const std::string& name, const std::string& op) {
  return R"({"name": ")" + name + R"(Row", "children": [
      {"name": ")" + name + R"(Arrow", "position": [0, 100, 0]},
      {"name": ")" + name + R"(Btn", "components": [{"type": "Button", "fields": {"onClick": ["@data.)" + op +
         R"("]}}], "children": [
        {"name": ")" + name + R"(Level", "components": [{"type": "Text"}]},
        {"name": ")" + name + R"(Price", "components": [{"type": "Text"}]}]}]})";
}

// `extraObjects`: more root objects, each followed by a comma.
inline std::string shopScene(const std::string& extraObjects = "", const std::string& dataExtra = "") {
  return R"({"name": "shop", "objects": [)" + extraObjects + R"(
    {"name": "Vibrator", "components": [{"type": "VibratorManager"}]},
    {"name": "Canvas", "tag": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
      )" + upgradeRow("Spring", "SpringPen") + "," + upgradeRow("Elastic", "ElasticForce") + "," +
         upgradeRow("Reward", "StandbyReward") + R"(,
      {"name": "Total", "components": [{"type": "Text"}]},
      {"name": "ResultBtn", "components": [{"type": "Button", "fields": {"onClick": ["@data.ResultMoney"]}}]},
      {"name": "ResultCoinPos", "position": [0, -300, 0]},
      {"name": "TotalCoinPos", "position": [-400, 800, 0]},
      {"name": "CoinPanel", "components": [{"type": "CoinTweenPanel", "fields": {"coinTemplate": "@coin"}}],
       "children": [{"name": "Coins"}, {"name": "Mid", "position": [0, 200, 0]}]},
      {"name": "StandbyPanel", "scale": [0, 0, 0],
       "components": [{"type": "StandbyRewards", "fields": {"characterData": "@data", "timerText": "@timer", "buttonText": "@amount"}}],
       "children": [
        {"name": "Timer", "id": "timer", "components": [{"type": "Text"}]},
        {"name": "StandbyBtn", "components": [{"type": "Button", "fields": {"onClick": ["@data.ClaimStandbyMoney"]}}],
         "children": [{"name": "Amount", "id": "amount", "components": [{"type": "Text"}]}]}]}
    ]},
    {"name": "Pen"},
    {"name": "Data", "components": [{"type": "CharacterData", "id": "data", "fields": {
      "springPenLevelText": "Canvas/SpringRow/SpringBtn/SpringLevel",
      "springPenMoneyText": "Canvas/SpringRow/SpringBtn/SpringPrice",
      "firstFlyRatio": 1.5,
      "elasticForceLevelText": "Canvas/ElasticRow/ElasticBtn/ElasticLevel",
      "elasticForceMoneyText": "Canvas/ElasticRow/ElasticBtn/ElasticPrice",
      "standbyRewardLevelText": "Canvas/RewardRow/RewardBtn/RewardLevel",
      "standbyRewardMoneyText": "Canvas/RewardRow/RewardBtn/RewardPrice",
      "totalMoneyText": "Canvas/Total",
      "resultMoneyBtn": "Canvas/ResultBtn",
      "coinTweenPanel": "Canvas/CoinPanel",
      "totalCoinPos": "Canvas/TotalCoinPos",
      "resultCoinPos": "Canvas/ResultCoinPos",
      "standbyPanel": "Canvas/StandbyPanel",
      "standbyRewards": "Canvas/StandbyPanel",
      "standbyBtn": "Canvas/StandbyPanel/StandbyBtn",
      "pen": "Pen")" + dataExtra + R"(}}]}
  ],
  "templates": [{"name": "Coin", "id": "coin", "components": [{"type": "Image", "fields": {"sprite": "coin"}}, {"type": "CoinTween"}]}]
})";
}

}  // namespace sf::game::test
