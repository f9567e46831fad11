/*
 * Gives Bullet two small adapters over the engine's block pools as its allocator.
 */
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include "engine/base/block_pool.h"

namespace sf::physics_detail {

namespace {
void* allocate(std::size_t size, int alignment) {
  // An alignment of zero or less becomes 16 before the cast to unsigned.
  return poolAllocate(size, alignment > 0 ? static_cast<std::size_t>(alignment) : 16);
}
void release(void* block) { poolRelease(block); }
}  // namespace

void installBulletPools() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  reservePoolBlocks();
  btAlignedAllocSetCustomAligned(&allocate, &release);
}

}  // namespace sf::physics_detail
