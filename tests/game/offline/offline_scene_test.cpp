// The offline fixture scene (tests/game/offline/scenes/offline.json) through
// two starts of the game on one store, an hour apart.

#include <gtest/gtest.h>

#include <string>

#include "../economy/economy_test_support.h"
#include "game/economy/character_data.h"

namespace sf::game::test {
namespace {

class OfflineSceneTest : public GameFixture {
 protected:
  void start() {
    engine_->loadScene(std::string(SF_SOURCE_DIR) + "/tests/game/offline/scenes/offline.json");
    frames(2);
  }
};

TEST_F(OfflineSceneTest, SecondStartAnHourLaterOffersAndClaims876) {
  clock_->set(DateTime::fromFields(2024, 3, 3, 12, 0, 0));
  start();
  EXPECT_EQ(countLines("22222222222222"), 1);
  EXPECT_EQ(store_->getString("TheLastRunTime"), "3/3/2024 12:0:0");
  EXPECT_EQ(store_->getInt("IsFirstTimeRun"), 1);

  // The store outlives the restart, so the stamp of 12:00 is what the second start measures from.
  restartProcess();
  logLines.clear();
  clock_->set(DateTime::fromFields(2024, 3, 3, 13, 0, 0));
  start();
  EXPECT_EQ(countLines("待机总时间差(分钟)：61（1小时1分钟），待机奖励：876"), 1);
  EXPECT_EQ(text("StandbyTime"), "1 H 1 Min");
  EXPECT_EQ(text("StandbyAmount"), "876");
  // Gives the panel time to finish growing to its final scale of 1.2.
  seconds(1.0);
  EXPECT_EQ(object("StandbyPanel").localScale().x, 1.2f);

  click("ClaimBtn");
  seconds(2.0);
  // The reward is paid in twenty parts. 876 / 20 gives 43 with 16 left over, and one part carries
  // the rest: 19 * 43 + 59 = 876.
  EXPECT_EQ(countLines("金币+43"), 19);
  EXPECT_EQ(countLines("金币+59"), 1);
  EXPECT_EQ(countLines("收集金币特效"), 1);
  // The store, the label and the static total must all agree once the last part has arrived.
  EXPECT_EQ(store_->getInt("TotalMoney"), 876);
  EXPECT_EQ(text("TotalMoney"), "876");
  EXPECT_EQ(CharacterData::totalMoney, 876);
}

}  // namespace
}  // namespace sf::game::test
