// The render tests' pictures on OpenGL ES 3.0 against the same pictures on
// desktop GL 3.3 core. ctest runs every render test on both (the GLES run
// has the prefix "gles3." and keeps its pictures in <folder>_gles3/) and then
// this test, which pairs each picture with its twin.
//
// The two agree when, channel by channel over the whole picture, the mean
// absolute difference is at most kMeanTolerance (of 255) and at most
// kOffShareTolerance of the pixels differ by more than kOffLevel in any
// channel. The same shaders run on both; what may differ is the driver's
// rounding of the ES precision and of the multisample resolve.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frontend/png.h"

namespace {

constexpr double kMeanTolerance = 0.05;
constexpr int kOffLevel = 4;
constexpr double kOffShareTolerance = 0.0005;

struct Difference {
  double mean = 0;      // mean absolute difference per channel, 0..255
  double offShare = 0;  // share of pixels off by more than kOffLevel in some channel
  int largest = 0;
};

Difference compare(const sf::Picture& a, const sf::Picture& b) {
  Difference d;
  double sum = 0;
  std::size_t off = 0;
  const std::size_t pixels = a.rgba.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      int diff = std::abs(static_cast<int>(a.rgba[i * 4 + k]) - static_cast<int>(b.rgba[i * 4 + k]));
      sum += diff;
      worst = std::max(worst, diff);
    }
    d.largest = std::max(d.largest, worst);
    off += worst > kOffLevel;
  }
  d.mean = pixels ? sum / static_cast<double>(pixels * 3) : 0;
  d.offShare = pixels ? static_cast<double>(off) / static_cast<double>(pixels) : 0;
  return d;
}

TEST(GlFlavours, EveryRenderTestPictureOnGles3AgreesWithGl33) {
  int pairs = 0;
  for (const char* folder : {"frontend_pictures", "render"}) {
    const std::filesystem::path core = std::filesystem::path(SF_BINARY_DIR) / folder;
    const std::filesystem::path gles = std::filesystem::path(SF_BINARY_DIR) / (std::string(folder) + "_gles3");
    if (!std::filesystem::is_directory(core)) continue;
    for (const auto& e : std::filesystem::directory_iterator(core)) {
      if (e.path().extension() != ".png") continue;
      const std::string name = std::string(folder) + "/" + e.path().filename().string();
      sf::Picture a, b;
      std::string error;
      ASSERT_TRUE(sf::frontend::readPng(e.path().string(), a, &error)) << error;
      ASSERT_TRUE(sf::frontend::readPng((gles / e.path().filename()).string(), b, &error))
          << name << " has no GLES 3 twin: " << error;
      ASSERT_EQ(a.width, b.width) << name;
      ASSERT_EQ(a.height, b.height) << name;
      const Difference d = compare(a, b);
      EXPECT_LE(d.mean, kMeanTolerance) << name;
      EXPECT_LE(d.offShare, kOffShareTolerance) << name;
      std::printf("%-36s mean %.4f, off by more than %d: %.5f%% of pixels, largest %d\n", name.c_str(), d.mean,
                  kOffLevel, d.offShare * 100, d.largest);
      ++pairs;
    }
  }
  if (pairs == 0) GTEST_SKIP() << "no render test drew a picture here (no offscreen GL)";
}

}  // namespace
