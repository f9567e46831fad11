// The whole game killed at random moments: the real executable plays on a
// data folder with the auto-play bot (purchases, payouts, and an offline claim
// at every start, the clock an hour on each time), and is killed with SIGKILL
// after a random time. A rival game is started on the same folder a moment
// after it, with other purchases: one of the two may play, the other must be
// refused (exit code 1, one line saying the folder is in use by the other) or
// be killed while it waits. After every kill the store must open and pass its
// integrity check, every upgrade's price must be its level's, and the money
// plus what the levels cost must not have gone down: a purchase moves money
// into levels, a payout or a claim adds, nothing may take away (two games
// writing one store at once would each write their own total over the
// other's).
//
// SF_GAME_KILLS sets the number of rounds and the least number of kills (100
// unless set). The kill times and everything the games are given come from
// one fixed seed.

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
#include <fstream>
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
  std::uniform_int_distribution<int> rivalAfterMs(0, 200);
  ScratchFolder scratch("sf-game-crash-rival");
  const std::string errs[] = {scratch.str() + "/game-err.txt", scratch.str() + "/rival-err.txt"};
  const DateTime start = DateTime::fromFields(2024, 3, 3, 14, 5, 9);

  std::int64_t worth = 0;
  int killed = 0, endedByThemselves = 0, rounds = 0, refused = 0;
  Progress most;
  while (killed < kills || rounds < kills) {
    ++rounds;
    SCOPED_TRACE("round " + std::to_string(rounds));
    // Now and then a session short enough to end by itself, so that kills
    // land in the final save too.
    const int runs = rounds % 7 == 0 ? 1 : 1000;
    const std::string now = formatIsoArg(start.plusMinutes(61.0 * rounds));
    auto play = [&](const char* policy, int seed) {
      return std::vector<std::string>{
          "--headless", "--autoplay", std::to_string(runs), "--policy", policy, "--seed", std::to_string(seed),
          "--now",      now,          "--data-dir",         data.str()};
    };
    const auto killAt = std::chrono::milliseconds(killAfterMs(random));
    const auto rivalAt = std::chrono::milliseconds(rivalAfterMs(random));
    Game game(play("cheapest", rounds), "/dev/null", errs[0]);
    ASSERT_TRUE(game.started());
    std::this_thread::sleep_for(rivalAt);
    Game rival(play("spring", rounds + 100000), "/dev/null", errs[1]);
    ASSERT_TRUE(rival.started());
    const pid_t pids[] = {game.pid(), rival.pid()};
    const int statuses[] = {game.killAfter(killAt > rivalAt ? killAt - rivalAt : std::chrono::milliseconds(0)),
                            rival.killAfter(std::chrono::milliseconds(0))};
    int refusedNow = 0;
    for (int n = 0; n < 2; ++n) {
      const int st = statuses[n];
      if (WIFSIGNALED(st)) {
        ASSERT_EQ(WTERMSIG(st), SIGKILL);
        ++killed;
      } else if (WIFEXITED(st) && WEXITSTATUS(st) == 1) {
        // Found the folder taken by the other (the rival may start first).
        std::ifstream in(errs[n]);
        std::string line;
        std::getline(in, line);
        ASSERT_NE(line.find("the data folder " + data.str() + " is in use by the game (process " +
                            std::to_string(pids[1 - n]) + ")"),
                  std::string::npos)
            << line;
        ++refusedNow;
      } else {
        ASSERT_TRUE(WIFEXITED(st));
        ASSERT_EQ(WEXITSTATUS(st), 0) << "a session that ended by itself failed";
        ++endedByThemselves;
      }
    }
    ASSERT_LE(refusedNow, 1) << "both games refused";
    refused += refusedNow;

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
  std::printf(
      "%d rounds, %d kills, %d sessions ended by themselves, %d rivals refused; at the end levels %d/%d/%d, "
      "%d coins\n",
      rounds, killed, endedByThemselves, refused, most.get("SpringPenLevel", 1), most.get("ElasticForceLevel", 1),
      most.get("StandbyRewardLevel", 1), most.get("TotalMoney", 0));
  // The kills must have met the game at work, not only at its start.
  EXPECT_GT(most.get("TotalMoney", 0) + most.get("SpringPenLevel", 1), 1);
  EXPECT_GT(most.get("IsFirstTimeRun", 0), 0);
  // And the rivals must have met a game at play.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace sf::test
