#include "engine/frontend/sprites.h"

#include <gtest/gtest.h>

namespace {

using sf::frontend::buildSprite;
using sf::frontend::SpritePicture;

int alphaAt(const SpritePicture& p, int x, int y) {
  return p.rgba[static_cast<std::size_t>((y * p.width + x) * 4 + 3)];
}

// The night sky's picture is small stars on a clear ground: drawn over the
// sky it must leave the sky seen between them, and spread over all of it.
TEST(Sprites, StarfieldIsSmallStarsSpreadOverAClearGround) {
  auto pic = buildSprite("starfield");
  ASSERT_TRUE(pic.has_value());
  ASSERT_GT(pic->width, 0);
  ASSERT_EQ(pic->rgba.size(), static_cast<std::size_t>(pic->width * pic->height * 4));
  int opaque = 0, clear = 0;
  // Each quarter of the picture holds stars.
  int quarters[2][2] = {{0, 0}, {0, 0}};
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) {
      const int a = alphaAt(*pic, x, y);
      if (a > 200) {
        ++opaque;
        ++quarters[y * 2 / pic->height][x * 2 / pic->width];
      }
      if (a == 0) ++clear;
    }
  const double total = static_cast<double>(pic->width * pic->height);
  EXPECT_GT(opaque / total, 0.005) << "hardly any star";
  EXPECT_LT(opaque / total, 0.1) << "the stars cover the sky";
  EXPECT_GT(clear / total, 0.75) << "the ground between the stars is not clear";
  for (auto& row : quarters)
    for (int n : row) EXPECT_GT(n, 0) << "a quarter of the sky without stars";
  // The same picture every time.
  auto again = buildSprite("starfield");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(pic->rgba, again->rgba);
}

// The upgrade buttons' pictures are white marks on a clear ground: some
// of each, so a button shows a shape, not a blank or a filled square.
TEST(Sprites, UpgradeIconsAreMarksOnAClearGround) {
  for (const char* name : {"spring", "elastic", "clock"}) {
    auto pic = buildSprite(name);
    ASSERT_TRUE(pic.has_value()) << name;
    int opaque = 0;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) opaque += alphaAt(*pic, x, y) > 200;
    const double share = opaque / static_cast<double>(pic->width * pic->height);
    EXPECT_GT(share, 0.05) << name << ": hardly a mark";
    EXPECT_LT(share, 0.5) << name << ": more mark than ground";
  }
}

}  // namespace
