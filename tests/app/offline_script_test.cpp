// Two starts of the game on one data folder an hour apart: the second start
// offers the offline reward, the claim pays it with twenty coins, and the
// store holds the new total.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_exe.h"

namespace {

using namespace sf::test;

struct Lines {
  std::vector<std::string> messages;
  std::vector<nlohmann::json> dumps;
};

Lines parse(const std::string& out) {
  Lines l;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line);
    if (j.contains("dump")) l.dumps.push_back(j["dump"]);
    else l.messages.push_back(j["message"].get<std::string>());
  }
  return l;
}

std::string start(const std::string& dataDir, const std::string& script, const std::string& now) {
  const std::string scenes = std::string(SF_SOURCE_DIR) + "/tests/game/offline/scenes";
  return "--headless --data-dir " + dataDir + " --scene " + scenes + "/offline.json --script " + scenes + "/" + script +
         " --log jsonl --seed 1 --now \"" + now + "\" --seconds 5";
}

struct Start {
  const char* now;
  const char* stampLine;
};

// The same two starts in 2024, across the moment a 32-bit time_t runs out
// (2038-01-19 03:14:07 UTC, inside the hour away) and in the last year a stamp
// can hold: the reward does not depend on the date.
class OfflineScript : public ::testing::TestWithParam<Start> {};

INSTANTIATE_TEST_SUITE_P(Dates, OfflineScript,
                         ::testing::Values(Start{"2024-03-03 12:00:00", "最新一次程序运行的时间为:3/3/2024 12:0:0"},
                                           Start{"2038-01-19 02:30:00", "最新一次程序运行的时间为:1/19/2038 2:30:0"},
                                           Start{"9999-12-31 22:00:00", "最新一次程序运行的时间为:12/31/9999 22:0:0"}),
                         [](const ::testing::TestParamInfo<Start>& param) {
                           return "In" + std::string(param.param.now, 4);
                         });

TEST_P(OfflineScript, AStartAnHourLaterOffersAndPaysTheReward) {
  const std::string now = GetParam().now;
  TempDir data;
  Result first = run(start(data.str(), "first_start.txt", now));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Lines a = parse(first.out);
  EXPECT_THAT(a.messages, ::testing::Contains("22222222222222"));  // the very first start: no offer
  EXPECT_THAT(a.messages, ::testing::Contains(GetParam().stampLine));

  Result second = run(start(data.str(), "second_start.txt", now));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  Lines b = parse(second.out);
  EXPECT_THAT(b.messages, ::testing::Contains("待机总时间差(分钟)：61（1小时1分钟），待机奖励：876"));
  EXPECT_EQ(std::count(b.messages.begin(), b.messages.end(), "金币+43"), 19);
  EXPECT_THAT(b.messages, ::testing::Contains("金币+59"));
  EXPECT_EQ(b.messages.back(), "收集金币特效");
  ASSERT_EQ(b.dumps.size(), 2u);
  EXPECT_EQ(b.dumps[1]["store"]["TotalMoney"], 876);

  // The same two starts again give the same bytes.
  TempDir again;
  EXPECT_EQ(run(start(again.str(), "first_start.txt", now)).out, first.out);
  EXPECT_EQ(run(start(again.str(), "second_start.txt", now)).out, second.out);
}

}  // namespace
