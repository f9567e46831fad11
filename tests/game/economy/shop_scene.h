/*
 * Builds scene JSON by joining raw string pieces around the names passed in. Buttons call actions
 * on the component with id data, and that component refers back to labels, panels and positions by
 * id, so an id and its "@" references must change together. The references run both ways through
 * the text: the buttons name data before it is declared, and the coin panel names a template that
 * stands at the very end.
 */
#pragma once
// The shop's fixture scene: three upgrade rows (arrow, then the button with
// its level and price labels), the money label, the pen, the result and
// standby panels and a coin burst panel.

#include <string>

namespace sf::game::test {

// upgradeRow("Spring", "SpringPen") gives SpringRow with the children SpringArrow and SpringBtn;
// the button holds SpringLevel and SpringPrice and calls "@data.SpringPen". The data component
// finds the two labels by these built ids.
inline std::string upgradeRow(const std::string& name, const std::string& op) {
  // Name and op go in unescaped, so a quote or backslash in either would break the JSON.
  return R"({"name": ")" + name + R"(Row", "children": [
      {"name": ")" +
         name + R"(Arrow", "position": [0, 100, 0]},
      {"name": ")" +
         name + R"(Btn", "id": ")" + name +
         R"(Btn", "components": [{"type": "Button", "fields": {"onClick": ["@data.)" + op +
         R"("]}}], "children": [
        {"name": ")" +
         name + R"(Level", "id": ")" + name + R"(Level", "components": [{"type": "Text"}]},
        {"name": ")" +
         name + R"(Price", "id": ")" + name + R"(Price", "components": [{"type": "Text"}]}]}]})";
}

// `extraObjects`: more root objects, each followed by a comma.
inline std::string shopScene(const std::string& extraObjects = "", const std::string& dataExtra = "") {
  // The extra objects come first in the array, which is why they need their trailing comma. The
  // extra data follows the last field of the data component directly, so it must begin with a
  // comma when it is not empty. StandbyPanel starts at scale 0, and tests read a scale still at 0
  // as a panel that has not popped in.
  return R"({"name": "shop", "objects": [)" + extraObjects + R"(
    {"name": "Vibrator", "components": [{"type": "VibratorManager"}]},
    {"name": "Canvas", "tag": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
      )" +
         upgradeRow("Spring", "SpringPen") + "," + upgradeRow("Elastic", "ElasticForce") + "," +
         upgradeRow("Reward", "StandbyReward") + R"(,
      {"name": "Total", "id": "Total", "components": [{"type": "Text"}]},
      {"name": "ResultBtn", "id": "ResultBtn", "components": [{"type": "Button", "fields": {"onClick": ["@data.ResultMoney"]}}]},
      {"name": "ResultCoinPos", "id": "ResultCoinPos", "position": [0, -300, 0]},
      {"name": "TotalCoinPos", "id": "TotalCoinPos", "position": [-400, 800, 0]},
      {"name": "CoinPanel", "id": "CoinPanel", "components": [{"type": "CoinTweenPanel", "fields": {"coinTemplate": "@coin"}}],
       "children": [{"name": "Coins"}, {"name": "Mid", "position": [0, 200, 0]}]},
      {"name": "StandbyPanel", "id": "StandbyPanel", "scale": [0, 0, 0],
       "components": [{"type": "StandbyRewards", "fields": {"characterData": "@data", "timerText": "@timer", "buttonText": "@amount"}}],
       "children": [
        {"name": "Timer", "id": "timer", "components": [{"type": "Text"}]},
        {"name": "StandbyBtn", "id": "StandbyBtn", "components": [{"type": "Button", "fields": {"onClick": ["@data.ClaimStandbyMoney"]}}],
         "children": [{"name": "Amount", "id": "amount", "components": [{"type": "Text"}]}]}]}
    ]},
    {"name": "Pen", "id": "Pen"},
    {"name": "Data", "components": [{"type": "CharacterData", "id": "data", "fields": {
      "springPenLevelText": "@SpringLevel",
      "springPenMoneyText": "@SpringPrice",
      "firstFlyRatio": 1.5,
      "elasticForceLevelText": "@ElasticLevel",
      "elasticForceMoneyText": "@ElasticPrice",
      "standbyRewardLevelText": "@RewardLevel",
      "standbyRewardMoneyText": "@RewardPrice",
      "totalMoneyText": "@Total",
      "resultMoneyBtn": "@ResultBtn",
      "coinTweenPanel": "@CoinPanel",
      "totalCoinPos": "@TotalCoinPos",
      "resultCoinPos": "@ResultCoinPos",
      "standbyPanel": "@StandbyPanel",
      "standbyRewards": "@StandbyPanel",
      "standbyBtn": "@StandbyBtn",
      "pen": "@Pen")" +
         dataExtra + R"(}}]}
  ],
  "templates": [{"name": "Coin", "id": "coin", "components": [{"type": "Image", "fields": {"sprite": "coin"}}, {"type": "CoinTween"}]}]
})";
}

}  // namespace sf::game::test
