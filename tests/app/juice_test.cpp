// The look of the hard moments (RunJuice: the camera's knock, dust, the
// trail, the squash) is picture only: a whole run of the main scene gives
// the same log and the same player, frame for frame, with it and without it.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_exe.h"

namespace sf::test {
namespace {

// Removes every component of `type` from the scene's objects.
void strip(nlohmann::json& o, const std::string& type, int& removed) {
  if (o.contains("components")) {
    auto& cs = o["components"];
    for (auto it = cs.begin(); it != cs.end();) {
      if ((*it).value("type", "") == type) {
        it = cs.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
  }
  if (o.contains("children"))
    for (auto& c : o["children"]) strip(c, type, removed);
}

TEST(RunJuice, TheLookOfTheHardMomentsChangesNothingOfTheRun) {
  TempDir dir;
  const std::filesystem::path assets = std::filesystem::path(SF_SOURCE_DIR) / "assets";
  // The scene without RunJuice, beside a link to the models it names.
  std::filesystem::create_directories(dir.str() + "/scenes");
  std::filesystem::create_directory_symlink(assets / "models", dir.str() + "/models");
  nlohmann::json scene = nlohmann::json::parse(readFile((assets / "scenes/main.json").string()));
  int removed = 0;
  for (auto& o : scene["objects"]) strip(o, "RunJuice", removed);
  ASSERT_EQ(removed, 1);
  std::ofstream(dir.str() + "/scenes/plain.json") << scene.dump();

  std::string script = "1.0 click UpgradeCloseButton\n2.6 tap\n";
  for (int t = 4; t <= 40; ++t) script += std::to_string(t) + " dump Player Man Woman\n";
  std::ofstream(dir.str() + "/run.txt") << script;
  auto play = [&](const std::string& scenePath, const std::string& data) {
    run("store --data-dir " + data + " set SpringPenLevel 30");
    run("store --data-dir " + data + " set ElasticForceLevel 30");
    return run("--headless --data-dir " + data + " --scene " + scenePath + " --script " + dir.str() +
               "/run.txt --seconds 40 --seed 2 --now \"2024-03-03 14:05:09\" --log jsonl");
  };
  const Result with = play((assets / "scenes/main.json").string(), dir.str() + "/a");
  const Result without = play(dir.str() + "/scenes/plain.json", dir.str() + "/b");
  ASSERT_EQ(with.exitCode, 0) << with.err;
  ASSERT_EQ(without.exitCode, 0) << without.err;
  EXPECT_NE(with.out.find("\"name\":\"Player\""), std::string::npos);
  EXPECT_EQ(with.out, without.out);
}

}  // namespace
}  // namespace sf::test
