// The levels of every sound clip the game registers, measured from the
// clip's own samples: the music's integrated loudness, each effect's peak,
// clipped samples, and the music's loop seam. The peak is read a second
// time by sox (`sox FILE -n stats`) from the WAV file the game plays.
// ctest's output shows one line of figures per clip (docs/audio.md keeps them).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "game/feedback/register.h"
#include "loudness.h"

namespace sf::game {
namespace {

using namespace sf::test;

constexpr double kPi = 3.14159265358979323846;

std::vector<double> sine(double hz, double dbfs, double seconds, double rate) {
  std::vector<double> x(static_cast<std::size_t>(seconds * rate));
  const double a = std::pow(10.0, dbfs / 20.0);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = a * std::sin(2 * kPi * hz * static_cast<double>(i) / rate);
  return x;
}

// The meter reads the reference signals of BS.1770 right: a 997 Hz sine at
// 0 dBFS is -3.01 LUFS at any sample rate, the gate drops near-silence, and
// level follows gain decibel for decibel.
TEST(LoudnessMeter, ReadsTheReferenceSinesAndGatesSilence) {
  struct Case {
    double rate, dbfs, want;
  };
  for (const Case& c :
       {Case{48000, 0, -3.01}, Case{22050, 0, -3.01}, Case{44100, -20, -23.01}, Case{22050, -30, -33.01}}) {
    EXPECT_NEAR(integratedLufs(sine(997, c.dbfs, 3.0, c.rate), c.rate), c.want, 0.05)
        << c.rate << " Hz, " << c.dbfs << " dBFS";
    EXPECT_NEAR(peakDbfs(sine(997, c.dbfs, 1.0, c.rate)), c.dbfs, 0.01);
  }
  // Two seconds of tone then two of near-silence (-80 dBFS): the quiet half
  // falls under the absolute gate and the tone's loudness stands.
  std::vector<double> x = sine(997, -20, 2.0, 48000);
  std::vector<double> quiet = sine(997, -80, 2.0, 48000);
  x.insert(x.end(), quiet.begin(), quiet.end());
  // (The blocks across the step count a little of the quiet half.)
  EXPECT_NEAR(integratedLufs(x, 48000), -23.01, 0.5);
  EXPECT_GT(integratedLufs(x, 48000), ungatedLufs(x, 48000) + 2.0) << "the quiet half was not gated out";
  EXPECT_EQ(integratedLufs(std::vector<double>(1000, 0.0), 48000), -INFINITY) << "shorter than a block";
  // Low frequencies weigh less: a 40 Hz tone reads well below a 997 Hz one.
  EXPECT_LT(integratedLufs(sine(40, -20, 3.0, 48000), 48000), -23.01 - 1.0);
}

TEST(LoudnessMeter, SeesClipsAndClicksAtTheLoop) {
  // 441 whole periods loop without a seam; a period cut short jumps.
  const std::vector<double> whole = sine(441, -6, 1.0, 44100);
  EXPECT_LT(loopSeam(whole).valueJump, 0.001);
  EXPECT_LT(loopSeam(whole).slopeJump, 0.001);
  const std::vector<double> cut(whole.begin(), whole.begin() + 44100 - 25);
  EXPECT_GT(loopSeam(cut).valueJump, 0.1);
  std::vector<std::int16_t> pcm = {0, 1000, 32767, -32768, -20000};
  EXPECT_EQ(clippedSamples(pcm), 2u);
}

struct Clip {
  std::string name;
  SoundBytes wav;
  int rate = 0;
  std::vector<std::int16_t> pcm;
  std::vector<double> samples;  // in [-1, 1)
};

// The clip's mono 16-bit PCM, checked for that form.
Clip decode(const std::string& name, SoundBytes wav) {
  Clip c{name, std::move(wav), 0, {}, {}};
  const auto& w = c.wav;
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(w[at] | (w[at + 1] << 8)); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  EXPECT_GE(w.size(), 44u) << name;
  if (w.size() < 44) return c;
  EXPECT_EQ(u16(20), 1u) << name << ": not PCM";
  EXPECT_EQ(u16(22), 1u) << name << ": not mono";
  EXPECT_EQ(u16(34), 16u) << name << ": not 16-bit";
  c.rate = static_cast<int>(u32(24));
  for (std::size_t i = 44; i + 1 < w.size(); i += 2) {
    auto s = static_cast<std::int16_t>(u16(i));
    c.pcm.push_back(s);
    c.samples.push_back(static_cast<double>(s) / 32768.0);
  }
  return c;
}

// sox's reading of the file's peak level in dBFS; NaN when sox cannot read it.
double soxPeakDbfs(const std::filesystem::path& file, std::string& output) {
  const std::string command = "sox '" + file.string() + "' -n stats 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return NAN;
  char line[256];
  double peak = NAN;
  while (fgets(line, sizeof line, p.get())) {
    output += line;
    if (std::sscanf(line, "Pk lev dB %lf", &peak) == 1) continue;
  }
  return peak;
}

bool haveSox() { return std::system("sox --version > /dev/null 2>&1") == 0; }

TEST(GameClipLevels, EveryClipIsAtItsStatedLevelUnclippedAndTheMusicLoopsWithoutAClick) {
  ASSERT_TRUE(haveSox()) << "sox is not installed (scripts/install-deps.sh installs it)";
  soundClips().clear();
  registerFeedbackClips();
  const std::filesystem::path dir = std::filesystem::path(SF_BINARY_DIR) / "audio";
  std::filesystem::create_directories(dir);
  std::set<std::string> seen;
  int music = 0, effects = 0;
  for (const std::string& n : soundClips().names()) {
    const SoundClipRegistry::Entry* e = soundClips().find(n);
    ASSERT_NE(e, nullptr) << n;
    if (!seen.insert(e->name).second) continue;  // an alias of a clip measured already
    ASSERT_TRUE(e->make) << e->name << ": the game's clips are composed in code";
    const Clip c = decode(e->name, e->make());
    ASSERT_GT(c.rate, 0) << c.name;
    ASSERT_FALSE(c.samples.empty()) << c.name;
    const bool isMusic = std::find(kMusicClips.begin(), kMusicClips.end(), c.name) != kMusicClips.end();

    const double peak = peakDbfs(c.samples);
    const double lufs = integratedLufs(c.samples, c.rate);
    const double wholeLufs = ungatedLufs(c.samples, c.rate);
    const std::size_t clipped = clippedSamples(c.pcm);
    const Seam seam = loopSeam(c.samples);
    const std::filesystem::path file = dir / (c.name + ".wav");
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.wav.data()), static_cast<std::streamsize>(c.wav.size()));
    }
    std::string soxText;
    const double soxPeak = soxPeakDbfs(file, soxText);
    std::printf("%s\n",
                fmt::format("clip {:8} {:6} {:5.2f} s  integrated {:6.1f} LUFS  whole {:6.1f} LUFS  "
                            "peak {:5.2f} dBFS (sox {:5.2f})  clipped {}  seam value {:.5f} slope {:.5f}",
                            c.name, isMusic ? "music" : "effect", static_cast<double>(c.samples.size()) / c.rate, lufs,
                            wholeLufs, peak, soxPeak, clipped, seam.valueJump, seam.slopeJump)
                    .c_str());

    EXPECT_EQ(clipped, 0u) << c.name << ": clipped samples";
    EXPECT_FALSE(std::isnan(soxPeak)) << c.name << ": sox did not read " << file << ":\n" << soxText;
    EXPECT_NEAR(soxPeak, peak, 0.05) << c.name << ": sox reads another peak";
    EXPECT_LE(peak, -1.0) << c.name << ": peaks above -1 dBFS";
    if (isMusic) {
      ++music;
      EXPECT_NEAR(lufs, kMusicLoudnessLufs, 1.0) << c.name << ": integrated loudness";
      // At the seam the wave goes on as if the clip were one sample longer:
      // no step and no kink bigger than -60 dBFS of full scale.
      EXPECT_LT(seam.valueJump, 0.001) << c.name << ": a step where the music loops";
      EXPECT_LT(seam.slopeJump, 0.001) << c.name << ": a kink where the music loops";
    } else {
      ++effects;
      EXPECT_NEAR(peak, kEffectPeakDbfs, 0.1) << c.name << ": the effects peak at their stated level";
      // An effect starts from silence and dies away to it: no click at either end.
      EXPECT_LT(std::fabs(c.samples.front()), 0.001) << c.name;
      EXPECT_LT(std::fabs(c.samples.back()), 0.001) << c.name;
    }
  }
  EXPECT_EQ(music, static_cast<int>(kMusicClips.size()));
  EXPECT_GE(effects, 4);
  soundClips().clear();
}

}  // namespace
}  // namespace sf::game
