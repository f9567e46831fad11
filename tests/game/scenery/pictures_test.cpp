#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "game/scenery/register.h"

namespace sf::game {
namespace {

int alphaAt(const Picture& p, int x, int y) {
  return p
      .rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4 + 3];
}

// The night sky's picture is small stars on a clear ground: drawn over the
// sky it must leave the sky seen between them, and spread over all of it.
TEST(SceneryPictures, StarfieldIsSmallStarsSpreadOverAClearGround) {
  registerSceneryPictures();
  const auto* entry = pictures().find("starfield");
  ASSERT_TRUE(entry && entry->make);
  Picture pic = entry->make();
  ASSERT_GT(pic.width, 0);
  ASSERT_EQ(pic.rgba.size(), static_cast<std::size_t>(pic.width * pic.height * 4));
  int opaque = 0, clear = 0;
  // Each quarter of the picture holds stars.
  int quarters[2][2] = {{0, 0}, {0, 0}};
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const int a = alphaAt(pic, x, y);
      if (a > 200) {
        ++opaque;
        ++quarters[y * 2 / pic.height][x * 2 / pic.width];
      }
      if (a == 0) ++clear;
    }
  const double total = static_cast<double>(pic.width * pic.height);
  EXPECT_GT(opaque / total, 0.005) << "hardly any star";
  EXPECT_LT(opaque / total, 0.1) << "the stars cover the sky";
  EXPECT_GT(clear / total, 0.75) << "the ground between the stars is not clear";
  for (auto& row : quarters)
    for (int n : row) EXPECT_GT(n, 0) << "a quarter of the sky without stars";
  // The same picture every time.
  EXPECT_EQ(pic.rgba, entry->make().rgba);
}

}  // namespace
}  // namespace sf::game
