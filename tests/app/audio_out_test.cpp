// The session's mix written by --audio-out on the headless frame clock: a
// scripted whole run (a purchase, the meter's tap, the launch, the bounces,
// the payout's coins) holds a sound for each of those moments, never reaches
// full scale, comes out the same twice, and is digital silence with the sound
// switch off.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../game/feedback/sound_levels.h"
#include "run_exe.h"

namespace sf::test {
namespace {

const std::string kMainScene = std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json";

// Buys a level, closes the shop, taps the meter, then tries the collect
// button every second until the payout is taken.
std::string runScript() {
  std::string s = "0.5 click SpringPenButton\n1.0 click UpgradeCloseButton\n1.6 tap\n";
  for (int t = 12; t <= 54; ++t) s += std::to_string(t) + " click CollectButton\n";
  return s;
}

struct Session {
  Result result;
  Wav mix, effects;
  std::vector<std::pair<double, std::string>> log;  // (time, message)
};

Session play(const TempDir& dir, int soundOn) {
  Session s;
  run("store --data-dir " + dir.str() + " set TotalMoney 3000");
  run("store --data-dir " + dir.str() + " set SoundOn " + std::to_string(soundOn));
  std::ofstream(dir.str() + "/run.txt") << runScript();
  s.result = run("--headless --data-dir " + dir.str() + " --scene " + kMainScene + " --script " + dir.str() +
                 "/run.txt --seconds 58 --seed 2 --now \"2024-03-03 14:05:09\" --log jsonl --audio-out " + dir.str() +
                 "/mix.wav --audio-stems");
  s.mix = readWav(dir.str() + "/mix.wav");
  s.effects = readWav(dir.str() + "/mix.effects.wav");
  std::istringstream lines(s.result.out);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("message"))
      s.log.emplace_back(j["time"].get<double>(), j["message"].get<std::string>());
  }
  return s;
}

// The loudest sample of the left channel from `from` to `to` seconds, in dBFS.
double loudestBetween(const Wav& w, double from, double to) {
  std::vector<std::int16_t> part;
  const auto a = static_cast<std::size_t>(std::max(0.0, from) * w.rate);
  const auto b = std::min(w.pcm.size() / 2, static_cast<std::size_t>(to * w.rate));
  for (std::size_t i = a; i < b; ++i) part.push_back(w.pcm[2 * i]);
  return peakDbfs(part);
}

TEST(AudioOut, AScriptedRunHasASoundForEachActionNeverClipsAndIsTheSameTwice) {
  TempDir dir, again;
  const Session s = play(dir, 1);
  ASSERT_EQ(s.result.exitCode, 0) << s.result.err;
  ASSERT_EQ(s.mix.error, "");
  ASSERT_EQ(s.effects.error, "");
  EXPECT_EQ(s.mix.rate, 44100);
  EXPECT_EQ(s.mix.channels, 2);
  EXPECT_EQ(s.mix.pcm.size(), 2u * 58u * 44100u);
  EXPECT_LE(peakDbfs(s.mix.pcm), -1.0);
  EXPECT_EQ(fullScaleSamples(s.mix.pcm), 0u);

  // The moments the log marks: the purchase and the launch ask for a pulse
  // of their own, each landing for one, the tap starts the level, the payout
  // adds the coins.
  std::vector<std::pair<double, std::string>> moments;
  bool coins = false;
  for (const auto& [t, m] : s.log) {
    if (m == "[VibratorManager]:Trigger1") moments.emplace_back(t, "purchase");
    if (m == "===>GAEventLog:Progression_Start:Level") moments.emplace_back(t, "meter tap");
    if (m == "[VibratorManager]:Trigger3") moments.emplace_back(t, "launch");
    if (m == "[VibratorManager]:Trigger0") moments.emplace_back(t, "landing");
    if (m.starts_with("金币+") && !coins) moments.emplace_back(t + 0.6, "coins"), coins = true;
  }
  ASSERT_GE(moments.size(), 6u) << s.result.out;
  ASSERT_TRUE(coins) << "the payout was not taken";
  for (const auto& [t, what] : moments)
    EXPECT_GT(loudestBetween(s.effects, t - 0.02, t + 0.6), -40.0) << what << " at " << t << " s is silent";
  // Between the payout's coins and the end the effects are quiet again.
  EXPECT_LT(loudestBetween(s.effects, 56.0, 58.0), -60.0);

  const Session twice = play(again, 1);
  EXPECT_EQ(twice.mix.pcm, s.mix.pcm) << "the same input gave other samples";
}

TEST(AudioOut, WithTheSoundSwitchOffTheMixIsDigitalSilence) {
  TempDir dir;
  const Session s = play(dir, 0);
  ASSERT_EQ(s.result.exitCode, 0) << s.result.err;
  ASSERT_EQ(s.mix.error, "");
  ASSERT_EQ(s.mix.pcm.size(), 2u * 58u * 44100u);
  EXPECT_EQ(peakDbfs(s.mix.pcm), -INFINITY) << "a sample is not zero";
}

TEST(AudioOut, AFileThatCannotBeWrittenFailsTheRun) {
  const Result r =
      run("--headless --scene " + kMainScene + " --seconds 1 --log none --audio-out /nonexistent-dir/mix.wav");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("/nonexistent-dir/mix.wav"), std::string::npos) << r.err;
  const Result stems = run("--headless --seconds 1 --log none --audio-stems");
  EXPECT_EQ(stems.exitCode, 2);
}

}  // namespace
}  // namespace sf::test
