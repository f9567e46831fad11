#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "game/economy/register.h"

namespace sf::game {
namespace {

// The upgrade buttons' pictures are white marks on a clear ground: some
// of each, so a button shows a shape, not a blank or a filled square.
TEST(EconomyPictures, UpgradeIconsAreMarksOnAClearGround) {
  registerEconomyPictures();
  for (const char* name : {"spring", "elastic", "clock"}) {
    const auto* entry = pictures().find(name);
    ASSERT_TRUE(entry && entry->make) << name;
    Picture pic = entry->make();
    int opaque = 0;
    for (std::size_t i = 3; i < pic.rgba.size(); i += 4) opaque += pic.rgba[i] > 200;
    const double share = opaque / static_cast<double>(pic.width * pic.height);
    EXPECT_GT(share, 0.05) << name << ": hardly a mark";
    EXPECT_LT(share, 0.5) << name << ": more mark than ground";
  }
}

}  // namespace
}  // namespace sf::game
