// The legibility measure of the render tests on frames drawn by hand: a
// bar of "letters" with and without a dark ring, over a light ground.

#include "contrast.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace sf::test;

constexpr int kW = 40, kH = 30;

struct Frame {
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kW * kH * 4, 0);
  void fill(int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) px[static_cast<std::size_t>((y * kW + x) * 4 + c)] = v;
  }
};

// Letters at grey `letter` in the box 15..25 x 12..18, ringed `ring` pixels
// wide in `ringGrey`, on a ground of `ground`.
struct Scene {
  std::uint8_t ground, letter, ringGrey;
  int ring;
  Frame draw(bool withLabel, int letterGrey) const {
    Frame f;
    f.fill(0, 0, kW, kH, ground);
    if (!withLabel) return f;
    if (ring > 0) f.fill(15 - ring, 12 - ring, 25 + ring, 18 + ring, ringGrey);
    f.fill(15, 12, 25, 18, static_cast<std::uint8_t>(letterGrey));
    return f;
  }
};

TEST(LabelContrastMeasure, LettersAgainstTheirRingOrTheGroundRoundThem) {
  struct Case {
    Scene scene;
    double ratio, behind;
  };
  for (const Case& c : {Case{{255, 255, 0, 3}, 21.0, 1.0},      // white letters ringed black on white
                        Case{{255, 255, 0, 0}, 1.0, 1.0},       // white on white, no ring: unreadable
                        Case{{255, 0, 255, 0}, 21.0, 21.0},     // black on white
                        Case{{128, 255, 0, 2}, 21.0, 3.95}}) {  // ringed white over mid grey
    const Frame shown = c.scene.draw(true, c.scene.letter), white = c.scene.draw(true, 255),
                black = c.scene.draw(true, 0), hidden = c.scene.draw(false, 0);
    const LabelContrast m = measureLabel(shown.px, white.px, black.px, hidden.px, kW, kH, 15, 12, 25, 18);
    EXPECT_EQ(m.letterPixels, 60);
    EXPECT_NEAR(m.ratio, c.ratio, 0.05 * c.ratio) << int{c.scene.ground} << "/" << c.scene.ring;
    EXPECT_NEAR(m.ratioBehind, c.behind, 0.05 * c.behind) << int{c.scene.ground} << "/" << c.scene.ring;
  }
  // WCAG's own figures: white on black is 21 : 1; #767676 on white is 4.54 : 1.
  const std::uint8_t w[3] = {255, 255, 255}, k[3] = {0, 0, 0}, g[3] = {0x76, 0x76, 0x76};
  EXPECT_NEAR(contrastRatio(relativeLuminance(w), relativeLuminance(k)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(relativeLuminance(g), relativeLuminance(w)), 4.54, 0.01);
}

}  // namespace
