// The whole game killed at random moments: the real executable plays on a
// data folder with the auto-play bot (purchases, payouts, and an offline claim
// at every start, the clock an hour on each time), and is killed with SIGKILL
// after a random time. After every kill the store must open and pass its
// integrity check, every upgrade's price must be its level's, and the money
// plus what the levels cost must not have gone down: a purchase moves money
// into levels, a payout or a claim adds, nothing may take away.
//
// SF_GAME_KILLS sets the number of kills (100 unless set). The kill times
// and everything the game is given come from one fixed seed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "whole_game_support.h"

namespace sf::test {
namespace {

TEST(WholeGameCrash, KilledAtRandomMomentsTheStoreKeepsEveryCoin) {
  const int kills = killCount("SF_GAME_KILLS", 100);
  ScratchFolder data("sf-game-crash");
  std::mt19937_64 random(20261224);
  std::uniform_int_distribution<int> killAfterMs(30, 1500);
  const DateTime start = DateTime::fromFields(2024, 3, 3, 14, 5, 9);

  std::int64_t worth = 0;
  int killed = 0, endedByThemselves = 0, rounds = 0;
  Progress most;
  while (killed < kills) {
    ++rounds;
    SCOPED_TRACE("round " + std::to_string(rounds));
    // Now and then a session short enough to end by itself, so that kills
    // land in the final save too.
    const int runs = rounds % 7 == 0 ? 1 : 1000;
    const std::string now = formatIsoArg(start.plusMinutes(61.0 * rounds));
    Game game({"--headless", "--autoplay", std::to_string(runs), "--policy", "cheapest", "--seed",
               std::to_string(rounds), "--now", now, "--data-dir", data.str()});
    ASSERT_TRUE(game.started());
    const int status = game.killAfter(std::chrono::milliseconds(killAfterMs(random)));
    if (WIFSIGNALED(status)) {
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
      ++killed;
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0) << "a session that ended by itself failed";
      ++endedByThemselves;
    }

    const Progress p = readProgress(data.str() + "/settings.db");
    ASSERT_EQ(p.check, "ok");
    ASSERT_EQ(movedAsideFiles(data.str()), 0) << "the game found its store unusable";
    for (const Upgrade& u : kUpgrades) {
      const std::int32_t level = p.get(u.levelKey, 1);
      ASSERT_GE(level, 1) << u.levelKey;
      ASSERT_LE(level, 50) << u.levelKey;
      ASSERT_EQ(p.get(u.moneyKey, u.initialPrice), priceAt(u, level)) << u.moneyKey << " at level " << level;
    }
    const std::int64_t w = worthOf(p);
    ASSERT_GE(w, worth) << "money plus levels went down";
    worth = w;
    if (w > worthOf(most)) most = p;
  }
  std::printf("%d kills, %d sessions ended by themselves; at the end levels %d/%d/%d, %d coins\n", killed,
              endedByThemselves, most.get("SpringPenLevel", 1), most.get("ElasticForceLevel", 1),
              most.get("StandbyRewardLevel", 1), most.get("TotalMoney", 0));
  // The kills must have met the game at work, not only at its start.
  EXPECT_GT(most.get("TotalMoney", 0) + most.get("SpringPenLevel", 1), 1);
  EXPECT_GT(most.get("IsFirstTimeRun", 0), 0);
}

}  // namespace
}  // namespace sf::test
