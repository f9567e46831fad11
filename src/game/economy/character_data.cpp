/*
 * Keeps the player's money and three upgrade levels in step between the settings store, the
 * scene's labels and buttons, and the launch parameters. Creation reads the store, and the first
 * frame finds the buttons and arrows and fills the labels. A purchase or payout then takes the
 * stored total afresh, starts the label's count from it, changes the total and writes it back. The
 * upgrades share one code path through Upgrade, a set of references to one upgrade's fields.
 * Because a scene reload drops the component, whatever must outlast a run has to be in the store
 * before Restart.
 */
#include "game/economy/character_data.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/transform_tweens.h"
#include "engine/core/tween.h"
#include "game/economy/analytics_client.h"
#include "game/common/money.h"
#include "game/effects/coin_tween_panel.h"
#include "game/feedback/haptic_types.h"
#include "game/feedback/vibrator_manager.h"
#include "game/economy/standby_rewards.h"

namespace sf::game {

// One total for the whole process, not one per component. It outlives a scene reload, and onCreate
// replaces it with the stored value.
std::int32_t CharacterData::totalMoney = 0;

namespace {
constexpr const char* kLevelPrefix = "LV.";
constexpr float kArrowBobY = 115.0f;
constexpr float kArrowBobTime = 0.6f;
constexpr float kCountTime = 1.0f;
// 0.2 s longer than kCountTime, so the label's count can finish before the scene reloads or the
// panel closes.
constexpr float kDelayAfterCollect = 1.2f;
constexpr std::int32_t kCoinType = 1;

// Tells Buy which launch parameter to work out again. kNone changes neither and also leaves out
// the pen's pulse.
enum Effect { kHeight = 0, kDistance = 1, kNone = 2 };

void setText(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->text = text;
}

void setInteractable(const Ref<Button>& button, bool on) {
  if (Button* b = button.get()) b->interactable = on;
}

void setArrowScale(const Ref<GameObject>& arrow, float s) {
  if (GameObject* a = arrow.get()) a->setLocalScale({s, s, s});
}

std::string levelText(std::int32_t level) { return kLevelPrefix + std::to_string(level); }

// A stored value that the game cannot have written is mended (mendKey);
// `why` is a text, or makes one (only when the stored value is mended).
template <class Why>
std::int32_t mended(const IntKey& key, std::int32_t stored, std::int32_t fixed, const Why& why) {
  // A value that is already right returns here, before any reason text is built and without
  // reaching mendKey.
  if (stored == fixed) return stored;
  std::string because;
  if constexpr (std::is_invocable_v<const Why&>) because = why();
  else because = why;
  return mendKey(key, stored, fixed, because);
}
}  // namespace

// The upgrades' own buttons and arrows are not listed, as onFirstFrame finds them from the price
// labels.
void CharacterData::fields(FieldVisitor& v) {
  field(v, "springPenLevel", springPenLevel);
  field(v, "springPenMoney", springPenMoney);
  field(v, "springPenLevelText", springPenLevelText);
  field(v, "springPenMoneyText", springPenMoneyText);
  field(v, "firstFlyHeight", firstFlyHeight);
  field(v, "firstFlyRatio", firstFlyRatio);
  field(v, "elasticForce", elasticForce);
  field(v, "elasticForceLevel", elasticForceLevel);
  field(v, "elasticForceMoney", elasticForceMoney);
  field(v, "elasticForceLevelText", elasticForceLevelText);
  field(v, "elasticForceMoneyText", elasticForceMoneyText);
  field(v, "firstFlyDistance", firstFlyDistance);
  field(v, "standbyRewardLevel", standbyRewardLevel);
  field(v, "standbyRewardMoney", standbyRewardMoney);
  field(v, "standbyRewardLevelText", standbyRewardLevelText);
  field(v, "standbyRewardMoneyText", standbyRewardMoneyText);
  field(v, "totalMoneyText", totalMoneyText);
  field(v, "resultMoneyBtn", resultMoneyBtn);
  field(v, "resultMoney", resultMoney);
  field(v, "coinTweenPanel", coinTweenPanel);
  field(v, "totalCoinPos", totalCoinPos);
  field(v, "resultCoinPos", resultCoinPos);
  field(v, "standbyPanel", standbyPanel);
  field(v, "standbyRewards", standbyRewards);
  field(v, "standbyBtn", standbyBtn);
  field(v, "pen", pen);
}

void CharacterData::dumpState(nlohmann::json& out) const {
  out["totalMoney"] = totalMoney;
  out["springPenLevel"] = springPenLevel;
  out["elasticForceLevel"] = elasticForceLevel;
  out["standbyRewardLevel"] = standbyRewardLevel;
  out["resultMoney"] = resultMoney;
}

// The entries hold references, so a write through an Upgrade changes this component's own fields,
// even though the array itself is temporary. The order matters: SpringPen, ElasticForce and
// StandbyReward pick entries 0, 1 and 2.
std::array<CharacterData::Upgrade, 3> CharacterData::upgrades() {
  return {{
      {springPenLevel, springPenMoney, springPenLevelText, springPenMoneyText, springPenBtn, springPenArrow,
       keys::SpringPenLevel, keys::SpringPenMoney, "SpringPen"},
      {elasticForceLevel, elasticForceMoney, elasticForceLevelText, elasticForceMoneyText, elasticForceBtn,
       elasticForceArrow, keys::ElasticForceLevel, keys::ElasticForceMoney, "ElasticForce"},
      {standbyRewardLevel, standbyRewardMoney, standbyRewardLevelText, standbyRewardMoneyText, standbyRewardBtn,
       standbyRewardArrow, keys::StandbyRewardLevel, keys::StandbyRewardMoney, "StandbyReward"},
  }};
}

void CharacterData::ReadLevels() {
  for (Upgrade& u : upgrades()) ReadUpgrade(u);
}

// At level 1 this is the key's fallback alone; at level 3 it is the fallback plus 2 * 280 = 560.
std::int32_t CharacterData::PriceAt(const IntKey& moneyKey, std::int32_t level) {
  return addMoney(moneyKey.fallback, multiplyMoney(kPriceStep, subtractMoney(level, 1)));
}

// The level is mended first because the expected price follows from it. A stored level of 60
// becomes 50, and the price must then be the fallback plus 49 * 280 = 13720. A stored price that
// differs from its level's price is replaced, so the level decides.
void CharacterData::ReadUpgrade(Upgrade& u) {
  const std::int32_t level = readKey(u.levelKey);
  u.level = mended(u.levelKey, level, std::clamp(level, 1, kMaxLevel),
                   [] { return fmt::format("is not a level from 1 to {}", kMaxLevel); });
  const std::int32_t at = u.level;
  u.money = mended(u.moneyKey, readKey(u.moneyKey), PriceAt(u.moneyKey, u.level),
                   [at] { return fmt::format("is not the price at level {}", at); });
}

std::int32_t CharacterData::ReadTotalMoney() {
  const std::int32_t stored = readKey(keys::TotalMoney);
  return mended(keys::TotalMoney, stored, std::max(stored, 0), "is below 0");
}

// The levels are known from creation on, so that components whose first frame
// runs before this one's (the offline reward reads the standby level) see the
// stored values, whatever their order in the scene.
void CharacterData::onCreate() {
  // The analytics client takes its room now, at load, not in a frame of play.
  analytics();
  ReadLevels();
  // The money too: a click in the first frame's input phase comes before any
  // first-frame hook, and must not add to a total not yet read.
  totalMoney = ReadTotalMoney();
  // The offer is computed on the offline reward's first frame; until then a
  // claim would pay nothing and use the panel up. The first frame gives the
  // button back as the scene made it.
  if (Button* claim = standbyBtn.get()) {
    // Remembered so that a button the scene made not interactable is not switched on by the first
    // frame.
    claimHeldUntilFirstFrame = claim->interactable;
    claim->interactable = false;
  }
}

void CharacterData::onFirstFrame() {
  analytics().Initialize();

  for (Upgrade& u : upgrades()) {
    // Cleared first, so that an upgrade whose price label or parent objects are missing keeps
    // empty references, which the helpers skip.
    u.btn = nullptr;
    u.arrow = nullptr;
    if (Text* price = u.moneyText.get()) {
      // This relies on the scene's layout: the price label is a direct child of its button, and
      // the arrow is the first child of the button's parent.
      if (GameObject* holder = price->gameObject().parent()) u.btn = holder->getComponent<Button>();
    }
    ReadUpgrade(u);
    setText(u.levelText, levelText(u.level));
    setText(u.moneyText, std::to_string(u.money));
    if (Button* b = u.btn.get()) {
      if (GameObject* row = b->gameObject().parent()) u.arrow = row->child(0);
    }
    if (GameObject* arrow = u.arrow.get()) {
      tweenLocalMoveY(*arrow, kArrowBobY, kArrowBobTime).setLoopCount(-1, LoopType::Yoyo);
    }
  }

  totalMoney = ReadTotalMoney();
  setText(totalMoneyText, std::to_string(totalMoney));
  // Every first-frame hook of the scene runs in this phase, the offer's too,
  // before the next input can reach the button.
  if (claimHeldUntilFirstFrame) setInteractable(standbyBtn, true);
  claimHeldUntilFirstFrame = false;

  // Both need the levels read in the loop above.
  FirstFlyDistance();
  FirstFlyHeight();
  CompareMoney();

  // Must follow CompareMoney, which leaves an upgrade at the top level untouched when the total
  // covers its price; its button is switched off here.
  for (Upgrade& u : upgrades()) {
    if (u.level == kMaxLevel) {
      setText(u.levelText, "Max");
      setInteractable(u.btn, false);
    }
  }
}

void CharacterData::onDestroy() { killTweens(transform(), false); }

// The callLater calls in ResultMoney and ClaimStandbyMoney use the texts "Restart" and
// "CloseStandbyPanel", so a renamed method must change in both places.
void CharacterData::methods(MethodVisitor& m) {
  m.method("SpringPen", [this] { SpringPen(); });
  m.method("ElasticForce", [this] { ElasticForce(); });
  m.method("StandbyReward", [this] { StandbyReward(); });
  m.method("CompareMoney", [this] { CompareMoney(); });
  m.method("FirstFlyHeight", [this] { FirstFlyHeight(); });
  m.method("ResultMoney", [this] { ResultMoney(); });
  m.method("ClaimStandbyMoney", [this] { ClaimStandbyMoney(); });
  m.method("CloseStandbyPanel", [this] { CloseStandbyPanel(); });
  m.method("Restart", [this] { Restart(); });
  m.method("GALevelStart", [this] { GALevelStart(); });
  m.method("GALevelComplete", [this] { GALevelComplete(); });
}

// Level 1 gives 145 - 385 = -240 whatever the ratio. Level 11 with ratio 1 doubles the factor: 2 *
// 145 - 385 = -95. The subtraction is done in 64 bits, so no level can overflow it.
float CharacterData::FirstFlyHeightFor(std::int32_t level, float ratio) {
  const float steps = static_cast<float>(static_cast<std::int64_t>(level) - 1);
  return (1.0f + ratio * steps * 0.1f) * 145.0f - 385.0f;
}

// Level 1 gives 60 * 1.3, about 78; level 50 gives 1530 * 1.3, about 1989. The whole part is
// computed in 64 bits before the step to single precision.
float CharacterData::FirstFlyDistanceFor(std::int32_t level) {
  const std::int64_t whole = 30 * static_cast<std::int64_t>(level) + 30;
  return static_cast<float>(whole) * 1.3f;
}

void CharacterData::FirstFlyHeight() { firstFlyHeight = FirstFlyHeightFor(springPenLevel, firstFlyRatio); }

void CharacterData::FirstFlyDistance() { firstFlyDistance = FirstFlyDistanceFor(elasticForceLevel); }

void CharacterData::CompareMoney() {
  for (Upgrade& u : upgrades()) {
    // A total equal to the price is enough. An upgrade at kMaxLevel never enters the second
    // branch, so its button is not switched on again.
    if (totalMoney < u.money) {
      setInteractable(u.btn, false);
      setArrowScale(u.arrow, 0.0f);
    } else if (u.level < kMaxLevel) {
      setInteractable(u.btn, true);
      setArrowScale(u.arrow, 0.8f);
    }
  }
}

void CharacterData::SpringPen() {
  auto all = upgrades();
  Buy(all[0], kHeight);
}

void CharacterData::ElasticForce() {
  auto all = upgrades();
  Buy(all[1], kDistance);
}

void CharacterData::StandbyReward() {
  auto all = upgrades();
  Buy(all[2], kNone);
}

void CharacterData::TakeStoredMoney() { totalMoney = ReadTotalMoney(); }

// Only the level is tested here; whether the total covers the price rests on CompareMoney having
// set the button. With a total of 1000 and a price of 500, the label counts from 1000 to 500, the
// next price is 780 and the level rises by one.
void CharacterData::Buy(Upgrade& u, int effect) {
  if (u.level >= kMaxLevel) return;
  TakeStoredMoney();
  // Comes before the subtraction, because the count has to start at the old total.
  CountMoney(totalMoney, subtractMoney(0, u.money));
  totalMoney = subtractMoney(totalMoney, u.money);
  // The same step as in PriceAt; with another one, the next ReadUpgrade would find the stored
  // price wrong and mend it.
  u.money = addMoney(u.money, kPriceStep);
  setText(u.moneyText, std::to_string(u.money));
  u.level += 1;
  GAPropLevel(u.analyticsName, u.level);
  if (u.level == kMaxLevel) {
    setText(u.levelText, "MAX");
    setInteractable(u.btn, false);
  } else {
    setText(u.levelText, levelText(u.level));
  }
  // Runs after the level, price and total have changed, since the smaller total can put the other
  // upgrades out of reach too.
  CompareMoney();
  writeKey(u.moneyKey, u.money);
  writeKey(u.levelKey, u.level);
  writeKey(keys::TotalMoney, totalMoney);
  if (effect == kHeight) FirstFlyHeight();
  if (effect == kDistance) FirstFlyDistance();
  VibratorManager::Trigger(static_cast<std::int32_t>(HapticTypes::LightImpact));
  if (effect != kNone) PulsePen();
}

// Grows the pen to 1.1 and then returns it to scale 1, not to the scale it had before. The
// callback looks the pen up again, as it may be gone by then.
void CharacterData::PulsePen() {
  GameObject* p = pen.get();
  if (!p) return;
  Ref<GameObject> weak = p;
  tweenScale(*p, {1.1f, 1.1f, 1.1f}, 0.2f).onComplete([weak] {
    if (GameObject* again = weak.get()) tweenScale(*again, {1, 1, 1}, 0.1f);
  });
}

void CharacterData::CountMoney(std::int32_t _TotalMoney, std::int32_t money) {
  // The label shows each value the tween writes (the writer runs just before
  // the update callback would).
  const int end = addMoney(_TotalMoney, money);
  // The setter holds its own copy of the reference, so the running tween does not depend on this
  // component.
  Ref<Text> label = totalMoneyText;
  tweens().to([_TotalMoney] { return _TotalMoney; }, [label](int v) { setText(label, std::to_string(v)); }, end,
              kCountTime);
}

void CharacterData::ResultMoney() {
  GALevelComplete();
  TakeStoredMoney();
  CountMoney(totalMoney, resultMoney);
  totalMoney = addMoney(totalMoney, resultMoney);
  setText(totalMoneyText, std::to_string(totalMoney));
  // Stored before the delayed Restart, because the reloaded scene reads its total from the store.
  writeKey(keys::TotalMoney, totalMoney);
  if (CoinTweenPanel* panel = coinTweenPanel.get()) {
    const Vec3 start = resultCoinPos ? resultCoinPos->position() : Vec3{};
    panel->ShowCoins(start, totalCoinPos, resultMoney, kCoinType, [] {});
  }
  callLater("Restart", kDelayAfterCollect);
  // Switched off during the delay, so that a second click cannot pay the run again.
  setInteractable(resultMoneyBtn, false);
}

void CharacterData::ClaimStandbyMoney() {
  // Without a StandbyRewards the claim pays 0, but the panel still closes.
  const std::int32_t amount = standbyRewards ? standbyRewards->standbyRewardMoney : 0;
  TakeStoredMoney();
  CountMoney(totalMoney, amount);
  totalMoney = addMoney(totalMoney, amount);
  setText(totalMoneyText, std::to_string(totalMoney));
  writeKey(keys::TotalMoney, totalMoney);
  // The claim may bring upgrades within reach. ResultMoney has no such call, as the reload it
  // schedules leads to onFirstFrame.
  CompareMoney();
  if (CoinTweenPanel* panel = coinTweenPanel.get()) {
    const Vec3 start = resultCoinPos ? resultCoinPos->position() : Vec3{};
    panel->ShowCoins(start, totalCoinPos, amount, kCoinType, [] { Log::info("收集金币特效"); });
  }
  callLater("CloseStandbyPanel", kDelayAfterCollect);
  setInteractable(standbyBtn, false);
}

// The panel ends inactive and at scale zero, so showing it again takes both activating and scaling
// it up.
void CharacterData::CloseStandbyPanel() {
  GameObject* panel = standbyPanel.get();
  if (!panel) return;
  Ref<GameObject> weak = panel;
  tweenScale(*panel, {0, 0, 0}, 0.3f).onComplete([weak] {
    if (GameObject* p = weak.get()) p->setActive(false);
  });
}

void CharacterData::Restart() {
  killTweens(transform(), true);
  gameObject().scene().requestReload();
}

void CharacterData::GALevelStart() {
  Log::info("===>GAEventLog:Progression_Start:Level");
  analytics().AddProgressionEvent(GAProgressionStatus::Start, "Level_Start", "LevelProgress");
}

void CharacterData::GALevelComplete() {
  Log::info("===>GAEventLog:Progression_Complete:Level");
  analytics().AddProgressionEvent(GAProgressionStatus::Complete, "Level_Complete", "LevelProgress");
}

void CharacterData::GAPropLevel(std::string_view propName, std::int32_t levelNumber) {
  Log::info("===>GAEventLog:Progression_props:Level");
  // "SpringPenLevel_2": the names are the game's own and short.
  char text[64];
  // format_to_n writes at most 64 characters but reports the full length the text would have had,
  // and adds no terminating zero. The view below therefore takes the smaller of the two lengths.
  const auto made = fmt::format_to_n(text, sizeof text, "{}Level_{}", propName, levelNumber);
  analytics().AddProgressionEvent(GAProgressionStatus::Undefined,
                                  std::string_view(text, std::min(made.size, sizeof text)), "LevelProgress");
}

}  // namespace sf::game
