#pragma once
// Bullet's memory. Bullet allocates as pairs of objects start and stop
// touching (contact manifolds, the arrays of each pair's collision
// algorithm); left to malloc that is a handful of heap allocations in every
// frame with a contact. The physics gives Bullet the engine's block pools
// instead (engine/base/block_pool.h), reserved when the first world is built.

#include <cstddef>

namespace sf::physics_detail {

// Routes Bullet's allocations through the pools; the first call does it,
// later ones nothing. Must run before Bullet allocates anything.
void installBulletPools();

}  // namespace sf::physics_detail
