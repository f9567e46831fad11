// Developer mode: a player's game shows no developer text and the developer
// keys do nothing; --dev (or SPRINGFLING_DEV=1) turns the aids on. A
// screenshot that writes no file says so; one that is written says where.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_exe.h"

namespace {

using nlohmann::json;
using namespace sf::test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kScene = std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json";

struct Played {
  int exitCode;
  std::vector<json> log;    // the jsonl log lines
  std::string debugText;    // the on-screen log's label at the dump
  std::string screenshots;  // the data folder's screenshot folder
  std::string err;
};

// Plays the main scene with a script on a fresh data folder.
Played play(const TempDir& data, const std::string& script, const std::string& flags) {
  std::ofstream(data.str() + "/script.txt") << script;
  Result r = run("--headless --data-dir " + data.str() + "/data --scene " + kScene + " --script " + data.str() +
                 "/script.txt --seconds 1.2 --log jsonl --now \"2024-03-03 14:05:09\" " + flags);
  Played p{r.exitCode, {}, "", data.str() + "/data/springfling_Screenshot", r.err};
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    json j = json::parse(line);
    if (!j.contains("dump")) {
      p.log.push_back(j);
      continue;
    }
    for (auto& o : j["dump"]["objects"])
      if (o["name"] == "DebugText") p.debugText = o.value("text", "");
  }
  return p;
}

int linesStartingWith(const Played& p, const std::string& prefix) {
  int n = 0;
  for (const json& j : p.log) n += j["message"].get<std::string>().rfind(prefix, 0) == 0;
  return n;
}

const char* const kKeys = "0.5 key P\n0.5 key T\n0.6 key O\n1.0 dump DebugText\n";

TEST(DeveloperMode, APlayersGameShowsNoDeveloperTextAndTheKeysDoNothing) {
  TempDir data;
  Played p = play(data, kKeys, "");
  ASSERT_EQ(p.exitCode, 0) << p.err;
  EXPECT_FALSE(p.log.empty());
  EXPECT_EQ(p.debugText, "");
  EXPECT_EQ(linesStartingWith(p, "***截图成功"), 0);
  EXPECT_EQ(linesStartingWith(p, "UpdateFrame:"), 0);
  EXPECT_FALSE(std::filesystem::exists(p.screenshots));
}

TEST(DeveloperMode, DevOrTheEnvironmentShowsTheLogOnScreen) {
  for (bool viaEnvironment : {false, true}) {
    TempDir data;
    if (viaEnvironment) setenv("SPRINGFLING_DEV", "1", 1);
    Played p = play(data, kKeys, viaEnvironment ? "" : "--dev");
    unsetenv("SPRINGFLING_DEV");
    ASSERT_EQ(p.exitCode, 0) << p.err;
    // The label shows the latest line in its kind's colour: the screenshot's error.
    EXPECT_THAT(p.debugText, StartsWith("<color=#FF0000>UpdateFrame: screenshot ")) << viaEnvironment;
    EXPECT_EQ(linesStartingWith(p, "UpdateFrame: screenshot"), 1) << viaEnvironment;
  }
}

TEST(DeveloperMode, TheLogStreamIsTheSameWithAndWithout) {
  const std::string script = "0.3 tap\n0.8 tap\n";
  TempDir a, b;
  Played plain = play(a, script, "");
  Played dev = play(b, script, "--dev");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(dev.exitCode, 0) << dev.err;
  EXPECT_FALSE(plain.log.empty());
  EXPECT_EQ(plain.log, dev.log);
}

TEST(Screenshots, ACaptureWithoutARendererLogsAnErrorNamingThePathAndWhy) {
  TempDir data;
  Played p = play(data, "0.5 key P\n", "--dev");
  ASSERT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(linesStartingWith(p, "***截图成功"), 0);
  std::vector<json> errors;
  for (const json& j : p.log)
    if (j["kind"] == "error") errors.push_back(j);
  ASSERT_EQ(errors.size(), 1u);
  const std::string m = errors[0]["message"];
  EXPECT_THAT(m, StartsWith("UpdateFrame: screenshot " + p.screenshots + "/1080x1920/1080x1920_"));
  EXPECT_THAT(m, HasSubstr(".png not written: nothing was drawn"));
  EXPECT_TRUE(std::filesystem::is_empty(p.screenshots + "/1080x1920"));
}

TEST(Screenshots, WithRenderingThePictureIsWrittenAndTheSuccessLineNamesIt) {
  TempDir data;
  // Under the sanitizers the leak check is off for this run of the game only:
  // the GL driver it unloads at exit keeps memory that the check cannot name
  // (the renderer's own memory is checked by the in-process tests).
  Played p = [&] {
    LeakCheckOff leakCheckOff;
    return play(data, "0.5 key P\n", "--dev --render --screen 180x320");
  }();
  if (p.exitCode == 1 && p.err.find("--render") != std::string::npos) GTEST_SKIP() << "no offscreen GL: " << p.err;
  ASSERT_EQ(p.exitCode, 0) << p.err;
  ASSERT_EQ(linesStartingWith(p, "***截图成功:"), 1);
  std::string line;
  for (const json& j : p.log)
    if (j["message"].get<std::string>().rfind("***截图成功:", 0) == 0) line = j["message"];
  const std::string folder = p.screenshots + "/180x320";
  EXPECT_THAT(line, HasSubstr("  |***存放路径" + folder + "  |***该尺寸数量1"));
  const std::string name =
      line.substr(std::string("***截图成功:").size(), line.find("  |") - std::string("***截图成功:").size());
  const std::string png = readFile(folder + "/" + name);
  ASSERT_GT(png.size(), 8u) << folder + "/" + name;
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
