/*
 * Runs a small shop scene in a real engine and checks money, upgrades, the payout and the standby
 * claim through the store, the labels, the recorded analytics and the log. A test writes its
 * stored values first and then loads the scene, because the shop takes its levels, prices and
 * total from the store while loading. A click runs one frame, which settles store and total; the
 * label then counts towards the new total over about a second, so checks on it run further frames.
 * CharacterData::totalMoney belongs to the process rather than the scene, so several tests set it
 * apart from the store to see which of the two is used.
 */
#include "game/economy/character_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "game/common/settings_keys.h"
#include "economy_test_support.h"

namespace sf::game::test {
namespace {

// Prefixes of the scene's object names: "Spring" gives SpringLevel, SpringPrice, SpringBtn and
// SpringArrow. The order counts, since the price list and Case::open below are read with the same
// index.
const std::vector<std::string> kRows = {"Spring", "Elastic", "Reward"};

// Works on the scene from shopScene(); tests that need the state before the first frame call
// load() themselves instead of loadShop().
class CharacterDataTest : public GameFixture {
 protected:
  // The one frame lets the first-frame hooks run; before it the claim button is still locked.
  void loadShop() {
    load(shopScene());
    frames(1);
  }
  CharacterData& data() { return component<CharacterData>("Data"); }
  float arrowScale(const std::string& row) { return object(row + "Arrow").localScale().x; }
  // Changes the store alone, so it has to come before the load for the labels to follow it.
  void setStored(std::string_view key, std::int32_t v) { store_->setInt(key, v); }
};

// With no keys stored, each row starts at level 1 with its base price. The launch values are those
// of level 1: 1 x 145 - 385 = -240 for the height and 60 x 1.3 = 78 for the distance.
TEST_F(CharacterDataTest, EmptyStoreShowsLevelOneAndLocksEveryButton) {
  loadShop();
  const std::vector<std::string> prices = {"100", "150", "200"};
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    SCOPED_TRACE(kRows[i]);
    EXPECT_EQ(text(kRows[i] + "Level"), "LV.1");
    EXPECT_EQ(text(kRows[i] + "Price"), prices[i]);
    EXPECT_FALSE(interactable(kRows[i] + "Btn"));
    EXPECT_EQ(arrowScale(kRows[i]), 0.0f);
  }
  EXPECT_EQ(text("Total"), "0");
  EXPECT_EQ(CharacterData::totalMoney, 0);
  EXPECT_EQ(data().firstFlyHeight, -240.0f);
  EXPECT_EQ(data().firstFlyDistance, 78.0f);
  EXPECT_EQ(analytics_.initialized, 1);
}

TEST_F(CharacterDataTest, ButtonUnlocksExactlyWhenTheTotalCoversThePrice) {
  struct Case {
    std::int32_t total;
    std::vector<bool> open;
  };
  // Totals at a price and one below it: 149 opens only the first row, 150 opens the second as
  // well, so the comparison has to include equality.
  const std::vector<Case> cases = {
      {99, {false, false, false}}, {100, {true, false, false}}, {149, {true, false, false}},
      {150, {true, true, false}},  {200, {true, true, true}},
  };
  // The scene is loaded anew for each total within one fixture, so a button left open by the
  // previous case would show up here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    setStored("TotalMoney", c.total);
    loadShop();
    for (std::size_t i = 0; i < kRows.size(); ++i) {
      EXPECT_EQ(interactable(kRows[i] + "Btn"), c.open[i]) << kRows[i];
      // An affordable row shows its arrow at scale 0.8; a locked row hides it by scale 0 while the
      // object stays.
      EXPECT_EQ(arrowScale(kRows[i]), c.open[i] ? 0.8f : 0.0f) << kRows[i];
    }
  }
}

// Each way takes 0.6 s, which is 36 frames of 1/60 s: up from 100 to 115, then back down.
TEST_F(CharacterDataTest, ArrowsBobToLocalY115AndBack) {
  setStored("TotalMoney", 1000);
  loadShop();
  seconds(0.6);
  EXPECT_NEAR(object("SpringArrow").localPosition().y, 115.0f, 1e-3f);
  seconds(0.6);
  EXPECT_NEAR(object("SpringArrow").localPosition().y, 100.0f, 1e-3f);
}

// Equality is enough to buy: 100 - 100 leaves 0. The next price is 100 + 280 = 380, and an empty
// purse locks all three rows, not only the one bought.
TEST_F(CharacterDataTest, BuyingTheSpringPenWithExactlyItsPrice) {
  setStored("TotalMoney", 100);
  loadShop();
  ASSERT_TRUE(interactable("SpringBtn"));
  click("SpringBtn");

  EXPECT_EQ(CharacterData::totalMoney, 0);
  EXPECT_EQ(text("SpringLevel"), "LV.2");
  EXPECT_EQ(text("SpringPrice"), "380");
  EXPECT_EQ(store_->getInt("SpringPenLevel"), 2);
  EXPECT_EQ(store_->getInt("SpringPenMoney"), 380);
  EXPECT_EQ(store_->getInt("TotalMoney"), 0);
  for (const std::string& row : kRows) EXPECT_FALSE(interactable(row + "Btn")) << row;
  EXPECT_EQ(data().springPenLevel, 2);
  // The scene's ratio is 1.5, so level 2 gives about (1 + 1.5 x 1 x 0.1) x 145 - 385 = -218.25.
  // The expected value comes from the same function because the comparison is exact.
  EXPECT_EQ(data().firstFlyHeight, CharacterData::FirstFlyHeightFor(2, 1.5f));
  EXPECT_EQ(data().firstFlyDistance, 78.0f);
  ASSERT_EQ(analytics_.events.size(), 1u);
  EXPECT_EQ(analytics_.events[0], (RecordedEvent{GAProgressionStatus::Undefined, "SpringPenLevel_2", "LevelProgress"}));
  EXPECT_EQ(countLines("===>GAEventLog:Progression_props:Level"), 1);
  EXPECT_EQ(countLines("[VibratorManager]:Trigger1"), 1);

  // The money label counts down from 100 over one second; the pen pulses.
  EXPECT_EQ(text("Total"), "100");
  frames(1);
  const int shown = std::stoi(text("Total"));
  EXPECT_LT(shown, 100);
  EXPECT_GT(shown, 0);
  float peak = 0.0f;
  // With the frame above this makes 67 frames, a little over 1.1 s, enough for both the one-second
  // count and the pulse to end. The peak is gathered frame by frame because the pen is back at
  // scale 1 by then.
  for (int i = 0; i < 66; ++i) {
    frames(1);
    peak = std::max(peak, object("Pen").localScale().x);
  }
  EXPECT_EQ(peak, 1.1f);
  EXPECT_EQ(text("Total"), "0");
  EXPECT_EQ(object("Pen").localScale().x, 1.0f);

  // A second click on a locked button does nothing.
  click("SpringBtn");
  EXPECT_EQ(store_->getInt("SpringPenLevel"), 2);
}

// Starts one step below the top, so that a single purchase reaches level 50.
TEST_F(CharacterDataTest, ReachingTheTopLevelShowsMaxAndStaysLocked) {
  setStored("ElasticForceLevel", 49);
  // The price that belongs to level 49, 48 steps above the base: 150 + 13440 = 13590. Another
  // value would be mended on load and add warnings.
  setStored("ElasticForceMoney", 150 + 280 * 48);
  setStored("TotalMoney", 1000000);
  loadShop();
  EXPECT_EQ(text("ElasticLevel"), "LV.49");
  click("ElasticBtn");
  EXPECT_EQ(text("ElasticLevel"), "MAX");
  EXPECT_FALSE(interactable("ElasticBtn"));
  EXPECT_EQ(store_->getInt("ElasticForceLevel"), 50);
  ASSERT_EQ(analytics_.events.size(), 1u);
  EXPECT_EQ(analytics_.events[0].progression01, "ElasticForceLevel_50");
  EXPECT_EQ(data().firstFlyDistance, CharacterData::FirstFlyDistanceFor(50));

  // Further purchases at the top are ignored, even when called directly.
  const std::int32_t before = CharacterData::totalMoney;
  data().ElasticForce();
  EXPECT_EQ(CharacterData::totalMoney, before);
  EXPECT_EQ(data().elasticForceLevel, 50);
  // The money still covers the (stored) price: the button stays as it is.
  data().CompareMoney();
  EXPECT_FALSE(interactable("ElasticBtn"));

  scene().requestReload();
  frames(2);
  // The label reads "MAX" straight after the purchase but "Max" after a load; both spellings are
  // pinned.
  EXPECT_EQ(text("ElasticLevel"), "Max");
  EXPECT_FALSE(interactable("ElasticBtn"));
  // Level 50 and the money suffices: the arrow keeps its scene scale.
  EXPECT_EQ(arrowScale("Elastic"), 1.0f);
}

TEST_F(CharacterDataTest, TopLevelArrowHidesOnlyWhenTheMoneyRunsShort) {
  setStored("SpringPenLevel", 50);
  setStored("SpringPenMoney", 13820);  // 100 + 49 x 280
  setStored("TotalMoney", 13820);
  loadShop();
  EXPECT_EQ(text("SpringLevel"), "Max");
  EXPECT_FALSE(interactable("SpringBtn"));
  // Level 50 with enough money: CompareMoney neither shows nor hides the arrow.
  object("SpringArrow").setLocalScale({0.3f, 0.3f, 0.3f});
  // The scale 0.3 is a marker: it is neither 0, 0.8 nor the scene's 1, so a write by CompareMoney
  // in either direction would show.
  data().CompareMoney();
  EXPECT_EQ(arrowScale("Spring"), 0.3f);
  EXPECT_FALSE(interactable("SpringBtn"));
  // One short of the stored price of 13820 is enough to hide the arrow, even though nothing is
  // left to buy.
  CharacterData::totalMoney = 13819;
  data().CompareMoney();
  EXPECT_EQ(arrowScale("Spring"), 0.0f);
}

// Values the game cannot have written (a file edited by hand or damaged) are
// brought into range as the shop reads them: each mended key is written back
// and named in one warning line; a value in range is taken as it is, silently.
TEST_F(CharacterDataTest, StoredValuesOutOfRangeAreMendedWithOneWarningEach) {
  // One damaged store and what the load makes of it. Only the keys listed in expected are
  // compared, while warned has to match completely, order included.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> stored;
    std::vector<std::pair<std::string, std::int32_t>> expected;
    std::vector<std::string> warned;  // keys named in warnings, in order
  };
  // The level is mended first and the price is then held against the mended level. Level 60 with
  // 16620 becomes level 50 with 13820, which gives two warnings; level 0 becomes 1, whose price of
  // 150 already fits, which gives one. A missing price is accepted at level 1 but is written and
  // warned about at higher levels.
  const std::vector<Case> cases = {
      {"consistent values",
       {{"SpringPenLevel", 3}, {"SpringPenMoney", 660}, {"TotalMoney", 7}},
       {{"SpringPenLevel", 3}, {"SpringPenMoney", 660}, {"TotalMoney", 7}},
       {}},
      {"level above 50",
       {{"SpringPenLevel", 60}, {"SpringPenMoney", 100 + 59 * 280}},
       {{"SpringPenLevel", 50}, {"SpringPenMoney", 100 + 49 * 280}},
       {"SpringPenLevel", "SpringPenMoney"}},
      {"level 0",
       {{"ElasticForceLevel", 0}, {"ElasticForceMoney", 150}},
       {{"ElasticForceLevel", 1}, {"ElasticForceMoney", 150}},
       {"ElasticForceLevel"}},
      {"lowest level", {{"StandbyRewardLevel", INT32_MIN}}, {{"StandbyRewardLevel", 1}}, {"StandbyRewardLevel"}},
      {"highest level",
       {{"StandbyRewardLevel", INT32_MAX}},
       {{"StandbyRewardLevel", 50}, {"StandbyRewardMoney", 200 + 49 * 280}},
       {"StandbyRewardLevel", "StandbyRewardMoney"}},
      {"price of another level",
       {{"ElasticForceLevel", 4}, {"ElasticForceMoney", 1}},
       {{"ElasticForceLevel", 4}, {"ElasticForceMoney", 150 + 3 * 280}},
       {"ElasticForceMoney"}},
      {"level without its price",
       {{"SpringPenLevel", 2}},
       {{"SpringPenLevel", 2}, {"SpringPenMoney", 380}},
       {"SpringPenMoney"}},
      {"negative total", {{"TotalMoney", -2147483647 - 1}}, {{"TotalMoney", 0}}, {"TotalMoney"}},
  };
  // All cases share one fixture, so the store and the recorded log are emptied before each.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_->deleteAll();
    for (const auto& [key, value] : c.stored) setStored(key, value);
    logLines.clear();
    loadShop();
    // The default of -1 is no valid level, price or total, so a key that was never written cannot
    // pass as mended.
    for (const auto& [key, value] : c.expected) EXPECT_EQ(store_->getInt(key, -1), value) << key;
    std::vector<std::string> warned;
    for (const std::string& line : logLines) {
      if (line.rfind("settings: stored ", 0) != 0) continue;
      // The prefix is 17 characters long, so the key starts at index 17 and runs to the next
      // space.
      warned.push_back(line.substr(17, line.find(' ', 17) - 17));
    }
    EXPECT_EQ(warned, c.warned);
    // The shop shows and buys with the mended values; a reload warns no more.
    EXPECT_EQ(text("SpringPrice"), std::to_string(store_->getInt("SpringPenMoney", 100)));
    EXPECT_GE(CharacterData::totalMoney, 0);
    logLines.clear();
    loadShop();
    EXPECT_EQ(countPrefix("settings: stored "), 0);
  }
}

TEST_F(CharacterDataTest, WarningNamesTheKeyTheValueAndWhatIsUsed) {
  setStored("SpringPenLevel", 60);
  // Already the price of level 50, so once the level is cut from 60 to 50 the price needs no
  // mending.
  setStored("SpringPenMoney", 100 + 49 * 280);
  setStored("TotalMoney", -5);
  loadShop();
  EXPECT_EQ(countLines("settings: stored SpringPenLevel 60 is not a level from 1 to 50; using 50"), 1);
  EXPECT_EQ(countLines("settings: stored TotalMoney -5 is below 0; using 0"), 1);
  EXPECT_EQ(text("SpringLevel"), "Max");
  EXPECT_EQ(text("Total"), "0");
}

// The total covers the first standby price exactly, and the next price is 200 + 280 = 480. Spring
// level 3 puts the height at about -196.5 instead of -240, so a purchase that reset the launch
// values would be noticed.
TEST_F(CharacterDataTest, StandbyPurchaseLeavesLaunchParametersAndPenAlone) {
  setStored("TotalMoney", 200);
  setStored("SpringPenLevel", 3);
  loadShop();
  const float height = data().firstFlyHeight;
  const float distance = data().firstFlyDistance;
  click("RewardBtn");
  EXPECT_EQ(data().standbyRewardLevel, 2);
  EXPECT_EQ(store_->getInt("StandbyRewardMoney"), 480);
  EXPECT_EQ(analytics_.events.at(0).progression01, "StandbyRewardLevel_2");
  // Time for a pulse to show in the scale, had the purchase started one.
  seconds(0.1);
  EXPECT_EQ(object("Pen").localScale().x, 1.0f);
  EXPECT_EQ(data().firstFlyHeight, height);
  EXPECT_EQ(data().firstFlyDistance, distance);
}

// Expected values are written as float expressions and compared exactly, so the order and
// precision of the arithmetic count as well as the formula.
TEST_F(CharacterDataTest, LaunchParametersInSinglePrecision) {
  // At level 1 the ratio is multiplied by zero steps, so whatever its size or sign the height
  // stays 1 x 145 - 385 = -240.
  for (float ratio : {0.0f, 1.0f, 1.5f, -3.0f, 1000.0f}) {
    EXPECT_EQ(CharacterData::FirstFlyHeightFor(1, ratio), -240.0f) << ratio;
  }
  // Ten steps of 0.1 double the factor: 2 x 145 - 385 = -95.
  EXPECT_EQ(CharacterData::FirstFlyHeightFor(11, 1.0f), (1.0f + 1.0f * 10.0f * 0.1f) * 145.0f - 385.0f);
  EXPECT_EQ(CharacterData::FirstFlyDistanceFor(1), 78.0f);
  const float two = CharacterData::FirstFlyDistanceFor(2);
  // The float nearest to 1.3 lies slightly below it, so the product rounds to the float just under
  // 117. Arithmetic done in double and rounded at the end would give 117 itself.
  EXPECT_EQ(two, 90.0f * 1.3f);
  EXPECT_NE(two, 117.0f);
  EXPECT_LT(two, 117.0f);
  // Levels from a tampered store: the whole-number steps do not wrap around.
  EXPECT_EQ(CharacterData::FirstFlyDistanceFor(INT32_MAX), static_cast<float>(64424509440LL) * 1.3f);
  // The lowest level less 1 is -2147483649, which as a float rounds to -2147483648.
  EXPECT_EQ(CharacterData::FirstFlyHeightFor(INT32_MIN, 1.0f), (1.0f + -2147483648.0f * 0.1f) * 145.0f - 385.0f);
  // About -3.1e10; a step count that wrapped around would be positive and give a large positive
  // height.
  EXPECT_LT(CharacterData::FirstFlyHeightFor(INT32_MIN, 1.0f), -1e10f);
}

// The money is added and stored in the click's frame, and only the display takes time: coins and
// label run for about a second, and the scene reloads between 1.0 and 1.3 s later.
TEST_F(CharacterDataTest, PayoutAddsAtOnceCountsUpAndReloads) {
  setStored("TotalMoney", 10);
  loadShop();
  data().resultMoney = 990;
  const auto loads = scene().loadCount();
  click("ResultBtn");
  // In the click's own frame the label already shows the final total; from the next frame on it
  // counts up from the old one, 10.
  EXPECT_EQ(text("Total"), "1000");
  EXPECT_EQ(store_->getInt("TotalMoney"), 1000);
  EXPECT_FALSE(interactable("ResultBtn"));
  ASSERT_EQ(analytics_.events.size(), 1u);
  EXPECT_EQ(analytics_.events[0], (RecordedEvent{GAProgressionStatus::Complete, "Level_Complete", "LevelProgress"}));
  EXPECT_EQ(countLines("===>GAEventLog:Progression_Complete:Level"), 1);

  frames(1);
  const int counting = std::stoi(text("Total"));
  EXPECT_GT(counting, 10);
  EXPECT_LT(counting, 1000);

  click("ResultBtn");  // locked: nothing happens
  EXPECT_EQ(analytics_.events.size(), 1u);

  seconds(1.0);
  EXPECT_EQ(text("Total"), "1000");
  EXPECT_EQ(scene().loadCount(), loads);
  EXPECT_EQ(countPrefix("金币+"), 20);
  EXPECT_EQ(countLines("金币+49"), 19);  // 990 / 20 = 49 rest 10: coin 0 carries 59
  EXPECT_EQ(countLines("金币+59"), 1);
  seconds(0.3);
  EXPECT_EQ(scene().loadCount(), loads + 1);
  // The scene has been loaded again by now, so this also shows that the payout was stored before
  // the reload.
  EXPECT_EQ(CharacterData::totalMoney, 1000);
  EXPECT_EQ(text("Total"), "1000");
}

// INT32_MAX - 5 + 990 does not fit in 32 bits; the sum stops at the largest value instead of
// turning negative, in the store and on the label too.
TEST_F(CharacterDataTest, MoneySaturatesAtTheLargestTotal) {
  setStored("TotalMoney", INT32_MAX - 5);
  loadShop();
  data().resultMoney = 990;
  click("ResultBtn");
  EXPECT_EQ(CharacterData::totalMoney, INT32_MAX);
  EXPECT_EQ(store_->getInt("TotalMoney"), INT32_MAX);
  seconds(1.1);
  EXPECT_EQ(text("Total"), std::to_string(INT32_MAX));
}

// 90 covers no price, while 90 + 876 = 966 covers all three, so every row has to open in the
// click's frame without a reload.
TEST_F(CharacterDataTest, ClaimUnlocksShopThenClosesThePanel) {
  setStored("TotalMoney", 90);
  loadShop();
  component<StandbyRewards>("StandbyPanel").standbyRewardMoney = 876;
  // Held as a Ref so that the test can ask whether the panel still exists before reading its
  // state.
  Ref<GameObject> panel = &object("StandbyPanel");
  click("StandbyBtn");
  EXPECT_EQ(CharacterData::totalMoney, 966);
  EXPECT_EQ(text("Total"), "966");
  EXPECT_EQ(store_->getInt("TotalMoney"), 966);
  EXPECT_TRUE(interactable("SpringBtn"));
  EXPECT_TRUE(interactable("ElasticBtn"));
  EXPECT_TRUE(interactable("RewardBtn"));
  EXPECT_FALSE(interactable("StandbyBtn"));

  // By now the coins have been counted out but the panel is still open; it closes within the next
  // half second.
  seconds(1.05);
  EXPECT_EQ(countLines("收集金币特效"), 1);
  EXPECT_EQ(countPrefix("金币+"), 20);
  EXPECT_EQ(countLines("金币+43"), 19);
  EXPECT_EQ(countLines("金币+59"), 1);  // 876 = 19 x 43 + 59
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->activeSelf());
  seconds(0.5);
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(countLines("收集金币特效"), 1);
}

// Two counters overlap on one label. The claim counts for one second from its click and the
// purchase starts its own 0.3 s later, so at 1.1 s the first is over and must not leave its own
// target, 500, behind for good. The end is 500 - 100 = 400.
TEST_F(CharacterDataTest, PurchaseRightAfterClaimEndsAtTheTotalAfterBoth) {
  loadShop();
  component<StandbyRewards>("StandbyPanel").standbyRewardMoney = 500;
  click("StandbyBtn");
  seconds(0.3);
  click("SpringBtn");
  EXPECT_EQ(CharacterData::totalMoney, 400);
  seconds(0.8);  // the claim's counter has finished; the purchase's is still running
  EXPECT_NE(text("Total"), "400");
  seconds(0.3);
  EXPECT_EQ(text("Total"), "400");
}

TEST_F(CharacterDataTest, RunAnalyticsEvents) {
  loadShop();
  data().GALevelStart();
  data().GALevelComplete();
  data().GAPropLevel("SpringPen", 2);
  const std::vector<RecordedEvent> expected = {
      {GAProgressionStatus::Start, "Level_Start", "LevelProgress"},
      {GAProgressionStatus::Complete, "Level_Complete", "LevelProgress"},
      {GAProgressionStatus::Undefined, "SpringPenLevel_2", "LevelProgress"},
  };
  // The whole list is compared, so loading the shop must not send an event of its own.
  EXPECT_EQ(analytics_.events, expected);
  EXPECT_EQ(countLines("===>GAEventLog:Progression_Start:Level"), 1);
  // Initialised again on every scene load.
  scene().requestReload();
  frames(2);
  EXPECT_EQ(analytics_.initialized, 2);
}

// No frame is run after the load, so the level has to be read while the scene loads and not in a
// first-frame hook.
TEST_F(CharacterDataTest, LevelsAreKnownBeforeTheFirstFrame) {
  setStored("StandbyRewardLevel", 7);
  load(shopScene());
  EXPECT_EQ(data().standbyRewardLevel, 7);
}

// A click in the first frame comes before every first-frame hook: by then the
// money must be known, and the claim (whose offer is not computed yet) held.
TEST_F(CharacterDataTest, MoneyIsKnownAndTheClaimHeldUntilTheFirstFrame) {
  setStored("TotalMoney", 5000);
  // Differs from the stored total, so the 5000 below can only have come from the load.
  CharacterData::totalMoney = 0;
  load(shopScene());
  EXPECT_EQ(CharacterData::totalMoney, 5000);
  EXPECT_FALSE(interactable("StandbyBtn"));
  frames(1);
  EXPECT_TRUE(interactable("StandbyBtn"));
}

// Each change of the money starts from the stored total, whatever the
// process-wide total holds.
TEST_F(CharacterDataTest, EveryChangeAddsToTheStoredTotal) {
  struct Change {
    const char* button;
    std::int32_t stored;
  };
  // From the stored 90 the claim gives 90 + 876 = 966 and the payout 90 + 990 = 1080; starting
  // from the process-wide 1000 they would give 1876 and 1990.
  for (const Change& c : {Change{"StandbyBtn", 966}, Change{"ResultBtn", 1080}}) {
    SCOPED_TRACE(c.button);
    setStored("TotalMoney", 90);
    loadShop();
    component<StandbyRewards>("StandbyPanel").standbyRewardMoney = 876;
    data().resultMoney = 990;
    CharacterData::totalMoney = 1000;  // not what the store holds
    click(c.button);
    EXPECT_EQ(CharacterData::totalMoney, c.stored);
    EXPECT_EQ(store_->getInt("TotalMoney"), c.stored);
  }
}

// Every reference left out of the scene: each step that needs one is skipped,
// the money still moves and is stored.
TEST_F(CharacterDataTest, MissingReferencesSkipTheirSteps) {
  setStored("TotalMoney", 1000);
  load(R"({"objects": [{"name": "Data", "components": [{"type": "CharacterData"}]}]})");
  frames(1);
  EXPECT_EQ(data().springPenLevel, 1);
  // The methods are called directly because this scene has no buttons to click.
  data().SpringPen();
  EXPECT_EQ(CharacterData::totalMoney, 900);
  EXPECT_EQ(store_->getInt("SpringPenLevel"), 2);
  data().resultMoney = 50;
  data().ResultMoney();
  data().ClaimStandbyMoney();
  data().CloseStandbyPanel();
  data().CompareMoney();
  // Longer than the payout's delay before its reload, so the delayed steps also run with their
  // references missing.
  seconds(1.5);
  // 1000 - 100 for the pen + 50 for the result. Without a panel the claim has no offer to add.
  EXPECT_EQ(store_->getInt("TotalMoney"), 950);
}

}  // namespace
}  // namespace sf::game::test
