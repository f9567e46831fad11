#pragma once
// Bullet's memory. Bullet allocates as pairs of objects start and stop
// touching (contact manifolds, the arrays of each pair's collision
// algorithm); left to malloc that is a handful of heap allocations in every
// frame with a contact. The physics gives Bullet pools instead: blocks of a
// few fixed sizes, a good number of each made when the first world is built,
// and every freed block kept for the next request. Larger requests go to the
// heap as before.

#include <cstddef>

namespace sf::physics_detail {

// Routes Bullet's allocations through the pools; the first call does it,
// later ones nothing. Must run before Bullet allocates anything.
void installBulletPools();

// Blocks handed out by the pools and not returned, and the blocks the pools
// hold in all (for tests).
std::size_t bulletPoolBlocksInUse();
std::size_t bulletPoolBlocks();

}  // namespace sf::physics_detail
