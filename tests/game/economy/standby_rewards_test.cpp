/*
 * Checks the reward for time spent away from the game, from the stored stamp to the amount on the
 * panel. A test writes store keys, loads the shop scene and runs one frame, in which the component
 * reads the stamp and computes its offer. Minutes away are truncated, raised by one and capped at
 * 240 for the reward, which then grows with the shop level. The keys must be in the store before
 * start(), since the offer is made in that first frame. Loops over several cases restart the
 * process and empty the store, so no case sees the state of the one before.
 */
#include "game/economy/standby_rewards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "../economy/economy_test_support.h"
#include "game/economy/character_data.h"

namespace sf::game::test {
namespace {

// Must equal the time on the fixture's clock, because stamps are counted back from it.
const DateTime kNow = DateTime::fromFields(2024, 3, 3, 14, 5, 9);

class StandbyRewardsTest : public GameFixture {
 protected:
  // One start of the game: the shop scene and its first frame.
  void start() {
    load(shopScene());
    frames(1);
  }
  StandbyRewards& rewards() { return component<StandbyRewards>("StandbyPanel"); }
  // Fractions and negative values work: 0.5 is 30 seconds ago, and -10 puts the stamp ten minutes
  // ahead of the clock.
  void stampMinutesAgo(double minutes) {
    store_->setString("TheLastRunTime", formatMdy(kNow.plusSecondsReal(-minutes * 60.0)));
  }
};

// The amounts follow 6 x trunc(2 x rate x minutes) with rate 1 + 0.2 x level. Level 2 for 2
// minutes: the rate is 1.4, 5.6 is cut to 5, and the reward is 30. Cutting before the
// multiplication by 6 keeps rewards multiples of 6.
TEST_F(StandbyRewardsTest, RewardTable) {
  struct Case {
    std::int32_t level;
    std::vector<std::int32_t> amounts;  // at 1, 2 and 5 minutes
  };
  const std::vector<Case> cases = {{1, {12, 24, 72}}, {2, {12, 30, 84}}, {10, {36, 72, 180}}, {50, {132, 264, 660}}};
  const std::vector<std::int32_t> minutes = {1, 2, 5};
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < minutes.size(); ++i) {
      EXPECT_EQ(StandbyRewards::RewardFor(c.level, minutes[i]), c.amounts[i])
          << "level " << c.level << ", " << minutes[i] << " min";
    }
  }
  // 2 x 1.2 x 61 = 146.4, cut to 146, times 6 is 876.
  EXPECT_EQ(StandbyRewards::RewardFor(1, 61), 876);
  EXPECT_EQ(StandbyRewards::RewardFor(50, 240), 31680);
  // A tampered level cannot overflow the offer.
  EXPECT_EQ(StandbyRewards::RewardFor(INT32_MAX, 240), INT32_MAX);
  // Nor make it negative (a claim would take money away).
  EXPECT_EQ(StandbyRewards::RewardFor(INT32_MIN, 240), 0);
  EXPECT_EQ(StandbyRewards::RewardFor(-10, 240), 0);  // rate 1 - 2 = -1
}

TEST_F(StandbyRewardsTest, OfferAfterARestart) {
  struct Case {
    double minutesAgo;
    const char* timer;
    std::int32_t amount;
    const char* aaaaaa;
  };
  // 125 minutes count as 126: 2 x 1.2 x 126 = 302.4, cut to 302, times 6 is 1812. At 300 minutes
  // the log still shows the uncapped 301, while the panel and the reward stop at 240.
  const std::vector<Case> cases = {
      {0.5, "0 H 1 Min", 12, "1_aaaaaa"},     {60, "1 H 1 Min", 876, "61_aaaaaa"},
      {125, "2 H 6 Min", 1812, "126_aaaaaa"}, {239, "4 H 0 Min", 3456, "240_aaaaaa"},
      {300, "4 H 0 Min", 3456, "301_aaaaaa"}, {-10, "0 H 11 Min", 6 * 26, "11_aaaaaa"},  // the clock was set back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutesAgo);
    restartProcess();
    logLines.clear();
    store_->deleteAll();
    // A value of 1 marks an earlier start of the game.
    store_->setInt("IsFirstTimeRun", 1);
    stampMinutesAgo(c.minutesAgo);
    start();
    EXPECT_EQ(text("Timer"), c.timer);
    EXPECT_EQ(text("Amount"), std::to_string(c.amount));
    EXPECT_EQ(rewards().standbyRewardMoney, c.amount);
    EXPECT_EQ(countLines(c.aaaaaa), 1);
  }
}

TEST_F(StandbyRewardsTest, OfferLogLines) {
  store_->setInt("IsFirstTimeRun", 1);
  stampMinutesAgo(60);
  start();
  const std::vector<std::string> expected = {
      "程序开始时间：2024-03-03 14:05:09",
      "1111111111111:  3/3/2024 13:5:9",
      "theLastRunTime2024-03-03 13:05:09",
      "61_aaaaaa",
      "待机总时间差(分钟)：61（1小时1分钟），待机奖励：876",
  };
  // Keeps the lines about the offer and drops other output of the scene, so the comparison covers
  // their text and order. They show the stored text first, then the parsed time, the counted
  // minutes and the reward.
  std::vector<std::string> offline;
  for (const std::string& l : logLines)
    if (l.find("aaaaaa") != std::string::npos || l.find("111111") != std::string::npos ||
        l.find("时间") != std::string::npos || l.rfind("theLastRunTime", 0) == 0)
      offline.push_back(l);
  EXPECT_EQ(offline, expected);
}

TEST_F(StandbyRewardsTest, LevelComesFromTheShop) {
  store_->setInt("IsFirstTimeRun", 1);
  store_->setInt("StandbyRewardLevel", 10);
  // The rate at level 10 is 3, so the offer is 6 x (2 x 3 x 5) = 180.
  stampMinutesAgo(4);  // counted 5
  start();
  EXPECT_EQ(rewards().standbyRewardMoney, 180);
}

// A hand-edited level is brought into 1 to 50 before the offer is computed:
// the offer is never negative and never more than level 50's.
TEST_F(StandbyRewardsTest, EditedLevelGivesAnOfferOfALevelInRange) {
  struct Case {
    std::int32_t stored;
    std::int32_t amount;  // counted 240 minutes
  };
  // Level 1: 6 x (2 x 1.2 x 240) = 3456; level 50: 6 x (2 x 11 x 240) = 31680.
  const Case cases[] = {{INT32_MIN, 3456}, {-2, 3456}, {0, 3456}, {1, 3456}, {60, 31680}, {INT32_MAX, 31680}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    restartProcess();
    store_->deleteAll();
    store_->setInt("IsFirstTimeRun", 1);
    store_->setInt("StandbyRewardLevel", c.stored);
    // 600 minutes is well past the cap, so the amounts differ by level alone.
    stampMinutesAgo(600);
    start();
    EXPECT_EQ(rewards().standbyRewardMoney, c.amount);
  }
}

// A missing stamp is not a very old one: the labels stay empty and the offer is 0, where a stamp
// that cannot be read earns the full 240 minutes.
TEST_F(StandbyRewardsTest, NoStampOffersNothing) {
  store_->setInt("IsFirstTimeRun", 1);
  start();
  EXPECT_EQ(countLines("22222222222222"), 1);
  EXPECT_EQ(countPrefix("theLastRunTime"), 0);
  EXPECT_EQ(text("Timer"), "");
  EXPECT_EQ(text("Amount"), "");
  EXPECT_EQ(rewards().standbyRewardMoney, 0);
}

TEST_F(StandbyRewardsTest, StampThatDoesNotParseCountsTheCap) {
  // Among these are a wrong field order, a trailing space and a month 13. They are read as the
  // zero date, which is so long ago that the cap applies.
  for (const char* stamp : {"garbage", "2024/3/3 14:5:9", "3/3/2024 14:5:9 ", "13/1/2024 1:1:1", ""}) {
    SCOPED_TRACE(stamp);
    restartProcess();
    logLines.clear();
    store_->deleteAll();
    store_->setInt("IsFirstTimeRun", 1);
    store_->setString("TheLastRunTime", stamp);
    start();
    EXPECT_EQ(rewards().TheLastRunTime(), DateTime{});
    EXPECT_EQ(countLines("theLastRunTime0001-01-01 00:00:00"), 1);
    EXPECT_EQ(text("Timer"), "4 H 0 Min");
    EXPECT_EQ(rewards().standbyRewardMoney, 3456);
  }
}

TEST_F(StandbyRewardsTest, LeadingZerosReadAsTheSameMoment) {
  store_->setInt("IsFirstTimeRun", 1);
  store_->setString("TheLastRunTime", "03/03/2024 13:05:09");
  start();
  EXPECT_EQ(rewards().TheLastRunTime(), DateTime::fromFields(2024, 3, 3, 13, 5, 9));
  EXPECT_EQ(rewards().standbyRewardMoney, 876);
}

// The first start writes the flag and leaves the panel at scale 0.
TEST_F(StandbyRewardsTest, VeryFirstStartDoesNotPopIn) {
  start();
  EXPECT_EQ(store_->getInt("IsFirstTimeRun"), 1);
  seconds(1.0);
  EXPECT_EQ(object("StandbyPanel").localScale().x, 0.0f);
}

TEST_F(StandbyRewardsTest, FirstInstanceOfALaterStartPopsInOnce) {
  store_->setInt("IsFirstTimeRun", 1);
  stampMinutesAgo(60);
  start();
  // A Ref turns false once its object is destroyed, which the check after the reload relies on.
  Ref<GameObject> first = &object("StandbyPanel");
  float peak = 0.0f;
  // Frames run one at a time so that the overshoot to 1.3 is seen before the scale settles at 1.2.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    peak = std::max(peak, first->localScale().x);
  }
  EXPECT_EQ(peak, 1.3f);
  EXPECT_EQ(first->localScale().x, 1.2f);
  // A panel inside a canvas stays in it, so it goes with its scene.
  EXPECT_FALSE(first->isPersistent());
  EXPECT_EQ(first->parent(), &object("Canvas"));

  // A reload in the same process: the new instance computes but does not pop
  // in and does not write the first-run flag.
  store_->deleteKey("IsFirstTimeRun");
  scene().requestReload();
  frames(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(rewards().standbyRewardMoney, 876);
  seconds(1.0);
  EXPECT_EQ(object("StandbyPanel").localScale().x, 0.0f);
  EXPECT_FALSE(store_->hasKey("IsFirstTimeRun"));
}

// An instance without a parent makes itself persistent. The reload then adds a second instance
// beside it, and that one stays an ordinary scene object.
TEST_F(StandbyRewardsTest, RootInstanceSurvivesSceneLoads) {
  const char* sceneText = R"({"objects": [{"name": "Offer", "components": [{"type": "StandbyRewards"}]}]})";
  load(sceneText);
  frames(1);
  Ref<GameObject> first = &object("Offer");
  EXPECT_TRUE(first->isPersistent());
  scene().requestReload();
  frames(1);
  ASSERT_TRUE(first);
  std::vector<StandbyRewards*> all = scene().findComponents<StandbyRewards>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(&all[0]->gameObject(), first.get());
  EXPECT_FALSE(all[1]->gameObject().isPersistent());
}

TEST_F(StandbyRewardsTest, DeltaMinutesTruncatesTheAbsoluteDifference) {
  const DateTime a = DateTime::fromFields(2024, 1, 1, 0, 0, 0);
  EXPECT_EQ(StandbyRewards::GetDeltaMinutes(a, a.plusSeconds(59)), 0);
  EXPECT_EQ(StandbyRewards::GetDeltaMinutes(a, a.plusSeconds(60)), 1);
  // The later time comes first here, so the sign has to be dropped; 119 seconds are cut to 1
  // minute.
  EXPECT_EQ(StandbyRewards::GetDeltaMinutes(a.plusSeconds(119), a), 1);
  EXPECT_EQ(StandbyRewards::GetDeltaMinutes(DateTime{}, DateTime::fromFields(9999, 12, 31, 23, 59, 59)),
            INT32_MAX);  // 5258964959 minutes: saturated
}

TEST_F(StandbyRewardsTest, ClaimActionHidesItsObject) {
  start();
  rewards().ClaimStandbyMoney();
  // The claim has made the panel inactive, so the search is made with true and still finds it.
  EXPECT_FALSE(scene().findComponents<StandbyRewards>(true)[0]->gameObject().activeSelf());
}

// With no shop and no labels set, the offer is still computed and logged: 2 x 1 x 61 = 122, times
// 6 is 732.
TEST_F(StandbyRewardsTest, MissingReferencesStillComputeTheOffer) {
  store_->setInt("IsFirstTimeRun", 1);
  stampMinutesAgo(60);
  load(R"({"objects": [{"name": "Offer", "components": [{"type": "StandbyRewards"}]}]})");
  frames(1);
  // No shop to take the level from: level 0, rate 1.
  EXPECT_EQ(component<StandbyRewards>("Offer").standbyRewardMoney, 6 * 122);
  EXPECT_EQ(countLines("待机总时间差(分钟)：61（1小时1分钟），待机奖励：732"), 1);
}

}  // namespace
}  // namespace sf::game::test
