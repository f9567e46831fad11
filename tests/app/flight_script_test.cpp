// A scripted flight on the run's fixture scene: launch, a rebound pad, a
// strike target, bounces, rest, and the result panel with the money of the
// distance, as the log and the dumps show it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_exe.h"

namespace {

using namespace sf::test;

std::string flightArgs(const std::string& dataDir) {
  const std::string scenes = std::string(SF_SOURCE_DIR) + "/tests/game/run/scenes";
  return "--headless --data-dir " + dataDir + " --scene " + scenes + "/flight.json --script " + scenes +
         "/flight.script --log jsonl --seed 3 --now \"2024-03-03 14:05:09\" --seconds 21";
}

TEST(FlightScript, LaunchBouncesRestsAndOpensTheResultPanel) {
  TempDir data;
  Result r = run(flightArgs(data.str()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kData + "/flight_expected.jsonl"));

  // The same story, read from the output rather than compared byte for byte.
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> messages;
  nlohmann::json last;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line);
    if (j.contains("dump")) last = j["dump"];
    else messages.push_back(j["message"].get<std::string>());
  }
  ASSERT_GE(messages.size(), 3u);
  EXPECT_THAT(messages[1], ::testing::StartsWith("初始Y轴飞行速度："));
  EXPECT_THAT(messages, ::testing::Contains("轻碰道具"));
  std::map<std::string, nlohmann::json> byName;
  for (auto& o : last["objects"]) byName[o["name"].get<std::string>()] = o;
  EXPECT_EQ(byName["Player"]["velocity"], nlohmann::json::array({0.0, 0.0, 0.0}));
  EXPECT_TRUE(byName["ResultPanel"]["activeInHierarchy"].get<bool>());
  // The money of the run is 0.99 of the distance on the bar, truncated.
  std::string bar = byName["Bar"]["text"].get<std::string>();
  double metres = std::stod(bar.substr(0, bar.size() - 1));
  EXPECT_EQ(byName["Money"]["text"].get<std::string>(),
            std::to_string(static_cast<int>(static_cast<float>(metres) * 0.99f)));
}

}  // namespace
