#include "engine/base/block_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace sf {
namespace {

// After reservePoolHeadroom(), half as many blocks again as a size hands out
// come without making a single new block; the blocks are distinct and usable.
TEST(BlockPool, HeadroomCoversHalfAsManyAgainOfEverySize) {
  reservePoolBlocks();
  struct Case {
    std::size_t size;
    int held;
  };
  const Case cases[] = {{24, 300}, {56, 500}, {80, 700}, {200, 150}, {3000, 40}, {20000, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<void*> blocks;
    for (int i = 0; i < c.held; ++i) blocks.push_back(poolAllocate(c.size));
    reservePoolHeadroom();
    const std::size_t made = poolBlocks();
    for (int i = 0; i < c.held / 2; ++i) blocks.push_back(poolAllocate(c.size));
    EXPECT_EQ(poolBlocks(), made);
    for (std::size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i], static_cast<int>(i & 0xFF), c.size);
    for (std::size_t i = 0; i < blocks.size(); ++i)
      ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[c.size - 1], static_cast<unsigned char>(i & 0xFF));
    for (void* b : blocks) poolRelease(b);
  }
}

// The room a load made lasts: a clone's reservation (a quarter) makes no
// block while a size still has spare for a quarter as many again as it hands
// out, where the half asked for after a first step would top it up.
TEST(BlockPool, ACloneTopsUpOnlyBelowAQuarterSpare) {
  reservePoolBlocks();
  constexpr std::size_t kSize = 1000;  // a size no other case here takes
  std::vector<void*> blocks;
  for (int i = 0; i < 200; ++i) blocks.push_back(poolAllocate(kSize));
  reservePoolHeadroom(2);  // spare for 100 more
  for (int i = 0; i < 20; ++i) blocks.push_back(poolAllocate(kSize));
  const std::size_t made = poolBlocks();  // 220 in use, 80 spare
  reservePoolHeadroom(1);
  EXPECT_EQ(poolBlocks(), made) << "80 spare of 220 in use is more than a quarter";
  reservePoolHeadroom(2);
  EXPECT_GT(poolBlocks(), made) << "80 spare of 220 in use is less than half";
  for (void* b : blocks) poolRelease(b);
}

// Blocks are cut from a slab as they are first asked for; many reservations
// in a row (more unused slabs than a size keeps track of) still hand out
// every block made, each distinct and whole, freed ones first.
TEST(BlockPool, ManyReservationsInARowHandOutDistinctWholeBlocks) {
  reservePoolBlocks();
  for (int i = 0; i < 12; ++i) reservePoolHeadroom(6);
  std::vector<void*> blocks;
  for (int i = 0; i < 120; ++i) blocks.push_back(poolAllocate(20000));
  void* again = blocks.back();
  poolRelease(again);
  blocks.back() = poolAllocate(20000);
  EXPECT_EQ(blocks.back(), again);
  for (std::size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i], static_cast<int>(i & 0xFF), 20000);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* b = static_cast<unsigned char*>(blocks[i]);
    ASSERT_EQ(b[0], static_cast<unsigned char>(i & 0xFF));
    ASSERT_EQ(b[19999], static_cast<unsigned char>(i & 0xFF));
  }
  for (void* b : blocks) poolRelease(b);
}

}  // namespace
}  // namespace sf
