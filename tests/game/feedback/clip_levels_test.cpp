// Every sound clip the game registers, measured: the music at about -16 LUFS
// integrated (ITU-R BS.1770 K-weighting and gating, worked out here from the
// samples), every clip peaking at -1 dBFS at most (read by sox's "stats" and
// checked against the samples), no clipped samples, and no step where the
// music loops from its end back to its start.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "game/feedback/register.h"

namespace sf::game {
namespace {

struct Clip {
  int rate = 0;
  std::vector<double> samples;  // mono, full scale 1
  std::vector<std::int16_t> raw;
};

Clip decode(const SoundBytes& wav) {
  Clip c;
  if (wav.size() < 44) return c;
  c.rate = static_cast<int>(wav[24] | wav[25] << 8 | wav[26] << 16 | static_cast<std::uint32_t>(wav[27]) << 24);
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
    auto v = static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8));
    c.raw.push_back(v);
    c.samples.push_back(v / 32768.0);
  }
  return c;
}

// A biquad in direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Integrated loudness of a mono signal (BS.1770-4): the K-weighting (a high
// shelf and a high pass, designed for the clip's own rate), mean squares of
// 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and the relative
// gate 10 LU under the mean of the blocks above it.
double integratedLufs(const std::vector<double>& x, int rate) {
  const double pi = 3.14159265358979323846, fs = rate;
  double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(pi * f0 / fs), vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  f0 = 38.13547087602444;
  q = 0.5003270373238773;
  k = std::tan(pi * f0 / fs);
  a0 = 1.0 + k / q + k * k;
  Biquad high{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  std::vector<double> z(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    double y = high.step(shelf.step(x[i]));
    z[i] = y * y;
  }
  const auto block = static_cast<std::size_t>(0.4 * fs), hop = static_cast<std::size_t>(0.1 * fs);
  std::vector<double> blocks;
  for (std::size_t s = 0; s + block <= z.size(); s += hop) {
    double sum = 0;
    for (std::size_t i = s; i < s + block; ++i) sum += z[i];
    blocks.push_back(sum / static_cast<double>(block));
  }
  auto lufs = [](double ms) { return -0.691 + 10.0 * std::log10(ms); };
  auto gatedMean = [&](double threshold) {
    double sum = 0;
    int n = 0;
    for (double b : blocks)
      if (b > 0 && lufs(b) > threshold) {
        sum += b;
        ++n;
      }
    return n ? sum / n : 0.0;
  };
  double first = gatedMean(-70.0);
  if (first <= 0) return -200.0;
  double second = gatedMean(lufs(first) - 10.0);
  return second > 0 ? lufs(second) : -200.0;
}

double peakDb(const std::vector<double>& x) {
  double p = 0;
  for (double v : x) p = std::max(p, std::fabs(v));
  return p > 0 ? 20.0 * std::log10(p) : -200.0;
}

// sox's own figures for a WAV file: "Pk lev dB" and "Flat factor".
bool soxStats(const std::string& path, double& peak, double& flat, std::string& text) {
  std::string cmd = "sox \"" + path + "\" -n stats 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  if (::pclose(p) != 0) return false;
  auto value = [&](const std::string& key, double& out) {
    auto at = text.find(key);
    if (at == std::string::npos) return false;
    out = std::strtod(text.c_str() + at + key.size(), nullptr);
    return true;
  };
  return value("Pk lev dB", peak) && value("Flat factor", flat);
}

TEST(ClipLevels, EveryClipAtItsLoudnessUnclippedAndTheMusicLoopsWithoutAStep) {
  soundClips().clear();
  registerFeedbackClips();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sf-clips-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int measured = 0;
  for (const std::string& name : soundClips().names()) {
    const SoundClipRegistry::Entry* e = soundClips().find(name);
    ASSERT_NE(e, nullptr);
    if (e->name != name) continue;  // an alias: measured under its own name
    ASSERT_TRUE(e->make) << name;
    const SoundBytes wav = e->make();
    const Clip c = decode(wav);
    ASSERT_GT(c.rate, 0) << name;
    ASSERT_FALSE(c.samples.empty()) << name;
    ++measured;
    const std::string path = (dir / (name + ".wav")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                static_cast<std::streamsize>(wav.size()));
    double soxPeak = 0, flat = 0;
    std::string report;
    ASSERT_TRUE(soxStats(path, soxPeak, flat, report)) << "sox does not measure " << name
                                                       << " (scripts/install-deps.sh installs sox):\n" << report;
    const double peak = peakDb(c.samples);
    const double lufs = integratedLufs(c.samples, c.rate);
    // Clips under one 400 ms block have no integrated loudness.
    const std::string loudness = lufs > -199.0 ? std::to_string(lufs).substr(0, 6) + " LUFS" : "no whole block";
    std::printf("%-8s peak %6.2f dBFS (sox %6.2f), %s integrated, %zu samples at %d Hz\n", name.c_str(), peak,
                soxPeak, loudness.c_str(), c.samples.size(), c.rate);
    EXPECT_NEAR(peak, soxPeak, 0.1) << name << ": the samples and sox disagree on the peak";
    EXPECT_LE(soxPeak, -1.0) << name << " peaks above -1 dBFS";
    EXPECT_EQ(flat, 0.0) << name << ": sox finds runs of samples held flat at the peak (clipping)";
    const long clipped = std::count_if(c.raw.begin(), c.raw.end(), [](std::int16_t v) { return v >= 32767 || v <= -32767; });
    EXPECT_EQ(clipped, 0) << name << " has clipped samples";
    if (name == "music") {
      EXPECT_NEAR(lufs, -16.0, 1.0) << "the music is not at about -16 LUFS";
      // Looping: the step from the last sample back to the first is no larger
      // than the steps inside the clip, and small beside full scale.
      double largest = 0;
      for (std::size_t i = 1; i < c.samples.size(); ++i)
        largest = std::max(largest, std::fabs(c.samples[i] - c.samples[i - 1]));
      const double seam = std::fabs(c.samples.front() - c.samples.back());
      EXPECT_LE(seam, std::min(largest, 0.01)) << "the music clicks where it loops";
    } else {
      // Effects are short and peak-levelled; a silent clip would pass the above.
      EXPECT_GT(peak, -3.0) << name << " is far quieter than the other effects";
    }
  }
  EXPECT_GE(measured, 5);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sf::game
