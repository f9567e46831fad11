// End-to-end runs of the shipped main scene: the shop on a fresh start, whole
// runs from the launch tap to the reload, the offline reward of a later start
// and the auto-play bot's report.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/session.h"
#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "game/feedback/sound_players.h"
#include "game/economy/standby_rewards.h"
#include "game/offline/standby_timer.h"
#include "game/run/player_controller.h"
#include "game/run/progress_bar.h"
#include "game/screens/best_distance.h"
#include "run_exe.h"

namespace {

using nlohmann::json;
using namespace sf::test;
using ::testing::HasSubstr;

const std::string kScene = std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json";

// The objects of the first dump line, by name.
std::map<std::string, json> dumpedObjects(const std::string& out) {
  std::map<std::string, json> byName;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"dump\"", 0) != 0) continue;
    json doc = json::parse(line);
    for (auto& o : doc["dump"]["objects"]) byName.emplace(o["name"].get<std::string>(), o);
    break;
  }
  return byName;
}

TEST(MainScene, FreshStartShowsTheShopAtLevelOne) {
  TempDir data;
  std::ofstream(data.str() + "/script.txt")
      << "0.5 dump SpringPenLevelText SpringPenMoneyText ElasticForceLevelText ElasticForceMoneyText "
         "StandbyRewardLevelText StandbyRewardMoneyText TotalMoneyText SpringPenButton ElasticForceButton "
         "StandbyRewardButton SpringPenArrow UpgradePanel SpinPanel StandbyPanel\n";
  Result r = run("--headless --data-dir " + data.str() + " --scene " + kScene + " --script " + data.str() +
                 "/script.txt --seconds 0.6 --log none --now \"2024-03-03 14:05:09\"");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto o = dumpedObjects(r.out);
  ASSERT_FALSE(o.empty()) << r.out;
  EXPECT_EQ(o["SpringPenLevelText"]["text"], "LV.1");
  EXPECT_EQ(o["ElasticForceLevelText"]["text"], "LV.1");
  EXPECT_EQ(o["StandbyRewardLevelText"]["text"], "LV.1");
  EXPECT_EQ(o["SpringPenMoneyText"]["text"], "100");
  EXPECT_EQ(o["ElasticForceMoneyText"]["text"], "150");
  EXPECT_EQ(o["StandbyRewardMoneyText"]["text"], "200");
  EXPECT_EQ(o["TotalMoneyText"]["text"], "0");
  // Nothing is affordable: buttons off, arrows hidden.
  for (const char* b : {"SpringPenButton", "ElasticForceButton", "StandbyRewardButton"})
    EXPECT_EQ(o[b]["interactable"], false) << b;
  EXPECT_EQ(o["SpringPenArrow"]["localScale"], json::array({0.0, 0.0, 0.0}));
  EXPECT_EQ(o["UpgradePanel"]["activeInHierarchy"], true);
  EXPECT_EQ(o["SpinPanel"]["activeInHierarchy"], false);
  // The very first start offers no offline reward.
  EXPECT_EQ(o["StandbyPanel"]["localScale"], json::array({0.0, 0.0, 0.0}));
}

TEST(MainScene, AnOfflineStartAnHourLaterOffersAndPaysTheReward) {
  TempDir data;
  std::string common = "--headless --data-dir " + data.str() + " --scene " + kScene + " --log none ";
  // The first start stamps the last-run time and marks the game as started.
  Result first = run(common + "--seconds 2 --now \"2024-03-03 14:00:00\"");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::ofstream(data.str() + "/script.txt") << "1.0 dump StandbyPanel TimerText StandbyMoneyText ClaimButton\n"
                                               "1.2 click ClaimButton\n"
                                               "3.0 dump StandbyPanel TotalMoneyText\n";
  Result second = run(common + "--seconds 3.2 --now \"2024-03-03 15:00:00\" --script " + data.str() + "/script.txt");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  auto offered = dumpedObjects(second.out);
  ASSERT_FALSE(offered.empty()) << second.out;
  EXPECT_GT(offered["StandbyPanel"]["localScale"][0].get<double>(), 1.0);  // popped in
  EXPECT_EQ(offered["TimerText"]["text"], "1 H 1 Min");
  EXPECT_EQ(offered["StandbyMoneyText"]["text"], "876");
  EXPECT_EQ(offered["ClaimButton"]["interactable"], true);
  EXPECT_EQ(run("store --data-dir " + data.str() + " get TotalMoney").out, "876\n");
  // The claim closes the panel.
  std::string out = second.out;
  auto secondDump = dumpedObjects(out.substr(out.find('\n') + 1));
  EXPECT_EQ(secondDump["StandbyPanel"]["activeInHierarchy"], false) << "the panel is switched off once claimed";
  EXPECT_EQ(secondDump["TotalMoneyText"]["text"], "876");
}

// One process plays three runs of the shipped scene through the bot.
class MainSceneRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.headless = true;
    options_.dataDir = data_.str();
    options_.scene = kScene;
    options_.fps = 30;
    options_.seed = 5;
    options_.now = sf::parseIso("2024-03-03 14:05:09");
    options_.log = sf::cli::Options::LogFormat::None;
    token_ = sf::Log::subscribe([this](sf::LogKind, const std::string& m) { log_.push_back(m); });
  }
  void TearDown() override { sf::Log::unsubscribe(token_); }

  // Over a run: the skies shown and the values canChangeRoad took, each
  // noted when it changed, and the pair's fastest forward speed.
  struct Roads {
    std::vector<std::string> skies;
    std::vector<int> flags;
    float fastest = 0.0f;
  };
  void watchRoads(sf::cli::AutoplayBot& bot, sf::Scene& scene) {
    bot.afterFrame = [this, &scene] {
      if (const sf::Material* sky = scene.skybox()) {
        const std::string name(sky->name.begin(), sky->name.end());
        if (roads_.skies.empty() || roads_.skies.back() != name) roads_.skies.push_back(name);
      }
      sf::GameObject* p = scene.findWithTag("Player");
      auto* pc = p ? p->getComponent<sf::game::PlayerController>() : nullptr;
      if (!pc) return;
      if (roads_.flags.empty() || roads_.flags.back() != int{pc->canChangeRoad})
        roads_.flags.push_back(int{pc->canChangeRoad});
      if (const sf::RigidBody* b = pc->rb.get()) roads_.fastest = std::max(roads_.fastest, b->velocity().x);
    };
  }

  template <class T>
  static int countWith(sf::Scene& scene, bool persistentOnly) {
    int n = 0;
    for (sf::GameObject* g : scene.allObjects())
      if (g->getComponent<T>() && (!persistentOnly || g->isPersistent())) ++n;
    return n;
  }

  TempDir data_;
  sf::cli::Options options_;
  std::vector<std::string> log_;
  sf::Log::Token token_ = 0;
  Roads roads_;
};

int lines(const std::vector<std::string>& log, const std::string& text) {
  return static_cast<int>(std::count(log.begin(), log.end(), text));
}

TEST_F(MainSceneRuns, EachRunPaysItsDistanceAndTheSceneDoesNotGrow) {
  sf::cli::Session session(options_);
  sf::cli::AutoplayBot bot(session, "none", 11);
  sf::Scene& scene = session.engine().scene();

  sf::cli::AutoplayRun first = bot.playRun(1);
  ASSERT_TRUE(first.ended) << "the first run did not end within " << bot.capSeconds << " s";
  EXPECT_EQ(lines(log_, "===>GAEventLog:Progression_Start:Level"), 1);
  EXPECT_EQ(lines(log_, "===>GAEventLog:Progression_Complete:Level"), 1);
  std::string analytics = readFile(data_.str() + "/analytics.jsonl");
  EXPECT_THAT(analytics, HasSubstr("\"Level_Start\""));
  EXPECT_THAT(analytics, HasSubstr("\"Level_Complete\""));
  // The payout is the shown distance times 0.99, whole coins; a first run
  // pays enough for the first upgrade whatever the grade.
  EXPECT_EQ(first.money, static_cast<std::int64_t>(static_cast<float>(first.distance) * 0.99f)) << first.distance;
  EXPECT_GE(first.money, 100);
  EXPECT_EQ(first.total, first.money);
  EXPECT_EQ(sf::store().getInt("TotalMoney", -1), first.money);
  EXPECT_GE(first.seconds, 10.0);
  EXPECT_LE(first.seconds, 120.0);
  // The longest run so far is kept as the best, in tenths of a metre.
  float best = static_cast<float>(first.distance);
  EXPECT_EQ(sf::store().getInt("BestDistance", -1), sf::game::BestDistance::TenthsOf(best));

  std::vector<std::size_t> objects;
  std::int64_t total = first.money;
  for (int i = 2; i <= 3; ++i) {
    objects.push_back(scene.allObjects().size());
    sf::cli::AutoplayRun r = bot.playRun(i);
    ASSERT_TRUE(r.ended) << "run " << i;
    total += r.money;  // nothing is bought: every coin stays
    EXPECT_EQ(r.total, total) << "run " << i;
    best = std::max(best, static_cast<float>(r.distance));
    EXPECT_EQ(sf::store().getInt("BestDistance", -1), sf::game::BestDistance::TenthsOf(best)) << "run " << i;
    EXPECT_EQ(countWith<sf::game::BGMManager>(scene, false), 1) << "music players after run " << i;
    EXPECT_EQ(countWith<sf::game::StandbyRewards>(scene, true), 1) << "offline-reward objects after run " << i;
    EXPECT_EQ(countWith<sf::game::StandbyTimer>(scene, true), 1) << "time-stamp objects after run " << i;
  }
  // Each reload leaves the scene as the file builds it.
  EXPECT_EQ(scene.allObjects().size(), objects.front());
  EXPECT_EQ(objects[0], objects[1]);
  // The scene after the last reload shows that best: its marker on the
  // course, its tick on the bar, its text on the result panel.
  auto found = scene.findComponents<sf::game::BestDistance>(true);
  ASSERT_EQ(found.size(), 1u);
  const sf::game::BestDistance& shown = *found.front();
  EXPECT_EQ(shown.Best(), sf::game::BestDistance::TenthsOf(best));
  EXPECT_TRUE(shown.progressBar && shown.tick && shown.tickImage && shown.roadText && shown.goalText &&
              shown.resultPanel && shown.newBest);
  ASSERT_TRUE(shown.marker && shown.bestText);
  EXPECT_TRUE(shown.marker->activeSelf());
  EXPECT_EQ(shown.bestText->text, "BEST " + sf::floatText(static_cast<float>(shown.Best()) / 10.0f) + "m");
}

// At the top levels the counted launch distance and the desert road's pad
// runs carry a run through the windows at 1000 m and 3000 m: the first change
// clears canChangeRoad, leaving its window sets it again, and the second
// change clears it once more and takes the road and the sky on to level 3.
TEST_F(MainSceneRuns, ARunChangesTheRoadTwice) {
  sf::cli::Session session(options_);
  for (const char* key : {"SpringPenLevel", "ElasticForceLevel", "StandbyRewardLevel"}) sf::store().setInt(key, 50);
  sf::cli::AutoplayBot bot(session, "none", 3);
  sf::Scene& scene = session.engine().scene();
  std::vector<std::string>& skies = roads_.skies;
  std::vector<int>& flags = roads_.flags;
  watchRoads(bot, scene);
  sf::cli::AutoplayRun twice;
  for (int i = 1; i <= 6 && !twice.roadChange[1]; ++i) {
    skies.clear();
    flags.clear();
    twice = bot.playRun(i);
    ASSERT_TRUE(twice.ended) << "run " << i;
  }
  ASSERT_TRUE(twice.roadChange[1]) << "no run of six met the change at 3000 m";
  EXPECT_TRUE(twice.roadChange[0]);
  EXPECT_LT(twice.roadChangeAt[0], twice.roadChangeAt[1]);
  EXPECT_FALSE(twice.roadChange[2]);
  EXPECT_GT(twice.distance, 2950.0);
  // Set, cleared by the first change, set again, cleared by the second (the
  // reload after the payout sets it once more).
  ASSERT_GE(flags.size(), 4u);
  EXPECT_EQ(std::vector<int>(flags.begin(), flags.begin() + 4), (std::vector<int>{1, 0, 1, 0}));
  // Sky1 at the start, Sky2 from the first change, Sky3 from the second.
  ASSERT_GE(skies.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(skies.begin(), skies.begin() + 3),
            (std::vector<std::string>{"Sky1", "Sky2", "Sky3"}));
}

// Past 3000 m the fast roads' booster arches take a chain far beyond the
// pads' 20 m/s: at the top levels this run (a Bad launch, whose first pad
// comes on the desert before 3000 m) meets all four road changes, the flag
// set again after each, and the desert's headwind past 12000 m ends it well
// within two minutes.
TEST_F(MainSceneRuns, AFastRoadRunMeetsAllFourChangesAndEndsWithinTwoMinutes) {
  options_.seed = 40;
  sf::cli::Session session(options_);
  for (const char* key : {"SpringPenLevel", "ElasticForceLevel", "StandbyRewardLevel"}) sf::store().setInt(key, 50);
  sf::cli::AutoplayBot bot(session, "none", 40);
  sf::Scene& scene = session.engine().scene();
  watchRoads(bot, scene);
  const std::vector<std::string>& skies = roads_.skies;
  const std::vector<int>& flags = roads_.flags;
  const float& fastest = roads_.fastest;
  sf::cli::AutoplayRun run = bot.playRun(1);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.grade, "Bad");
  for (int w = 0; w < 4; ++w) EXPECT_TRUE(run.roadChange[w]) << "window " << w;
  for (int w = 1; w < 4; ++w) EXPECT_LT(run.roadChangeAt[w - 1], run.roadChangeAt[w]) << "window " << w;
  EXPECT_GT(run.distance, 11950.0);
  EXPECT_LE(run.seconds, 120.0);
  EXPECT_NEAR(fastest, 300.0f, 0.5f) << "the meadow road's top speed";
  auto met = [&](const std::string& kind) {
    return std::any_of(run.propsMet.begin(), run.propsMet.end(), [&](const auto& k) { return k.first == kind; });
  };
  EXPECT_TRUE(met("Booster"));
  EXPECT_TRUE(met("Headwind"));
  // Four times cleared by a change and set again once its window is left.
  ASSERT_GE(flags.size(), 8u);
  EXPECT_EQ(std::vector<int>(flags.begin(), flags.begin() + 8), (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
  ASSERT_GE(skies.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(skies.begin(), skies.begin() + 5),
            (std::vector<std::string>{"Sky1", "Sky2", "Sky3", "Sky1", "Sky2"}));
}

TEST(AutoplayBot, ReportsEveryRunAndTheSameSeedPlaysTheSameRuns) {
  TempDir a, b;
  auto args = [](const std::string& dir) {
    return "--headless --autoplay 2 --policy cheapest --seed 9 --fps 30 --now \"2024-03-03 14:05:09\" --data-dir " +
           dir + " --scene " + kScene + " --report " + dir + "/runs.csv";
  };
  Result first = run(args(a.str()));
  ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
  EXPECT_THAT(first.out, HasSubstr("distance"));
  EXPECT_THAT(first.out, HasSubstr("longest"));
  std::istringstream csv(readFile(a.str() + "/runs.csv"));
  auto cellsOf = [](const std::string& line) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
    return f;
  };
  std::string header, row, firstRow, lastRow;
  std::getline(csv, header);
  EXPECT_THAT(header, HasSubstr("run,grade,distance,money,total"));
  std::int64_t total = 0;
  int rows = 0;
  while (std::getline(csv, row)) {
    if (++rows == 1) firstRow = row;
    lastRow = row;
    const std::vector<std::string> f = cellsOf(row);
    ASSERT_GE(f.size(), 10u) << row;
    EXPECT_EQ(f[9], "1") << "run " << f[0] << " did not end";
    std::int64_t money = std::stoll(f[3]);
    EXPECT_EQ(money, static_cast<std::int64_t>(std::stof(f[2]) * 0.99f)) << row;
    // The cheapest policy spends before the launch, so the total after the
    // payout is at least the run's money and never more than all money won.
    total += money;
    EXPECT_GE(std::stoll(f[4]), money) << row;
    EXPECT_LE(std::stoll(f[4]), total) << row;
  }
  EXPECT_EQ(rows, 2);
  // Before the second launch the policy bought the cheapest upgrade again and
  // again with what the first run paid (prices 100, 150 and 200, each 280 more
  // a level): the second run was launched with those levels.
  const std::vector<std::string> head = cellsOf(firstRow), last = cellsOf(lastRow);
  ASSERT_GE(last.size(), 8u);
  std::int64_t left = std::stoll(head[4]);  // the total after the first payout
  std::int64_t price[3] = {100, 150, 200};
  int level[3] = {1, 1, 1};
  for (;;) {
    const int c = static_cast<int>(std::min_element(price, price + 3) - price);
    if (price[c] > left) break;
    left -= price[c];
    price[c] += 280;
    ++level[c];
  }
  EXPECT_GT(level[0], 1) << "the first run paid for no upgrade: " << lastRow;
  EXPECT_EQ(last[5], std::to_string(level[0])) << lastRow;
  EXPECT_EQ(last[6], std::to_string(level[1])) << lastRow;
  EXPECT_EQ(last[7], std::to_string(level[2])) << lastRow;

  Result second = run(args(b.str()));
  EXPECT_EQ(first.out, second.out);
}

}  // namespace
