#pragma once
// Blocks of a few fixed sizes (32 bytes to 4 KB), handed out and taken back
// without the heap once the pools hold enough: a good number of each size
// is made at the first reservePoolBlocks(), a class that runs dry takes a
// slab more, and freed blocks wait for the next request; slabs are never
// given back. Bigger or unusually aligned requests go to the heap. For what
// comes and goes during play - Bullet's pair records, routine frames - so
// that a frame allocates nothing. Main thread only.

#include <cstddef>

namespace sf {

void* poolAllocate(std::size_t size, std::size_t alignment = 16);
void poolRelease(void* block);  // nullptr is fine
// Makes the first blocks of every size (about 340 KB); later calls do nothing.
void reservePoolBlocks();
// Makes sure every size has spare blocks for half as many again as it hands
// out now (and at least one refill's worth). Called where the scene grows
// anyway - after a load's first physics step, before a template is cloned -
// so that what follows in the next frames (the clone's shapes and contacts
// made at the next step, a burst of pairs) comes from blocks already made.
void reservePoolHeadroom();

// Blocks handed out and not returned, and the blocks made in all.
std::size_t poolBlocksInUse();
std::size_t poolBlocks();

}  // namespace sf
