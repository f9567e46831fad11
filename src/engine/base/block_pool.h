#pragma once
// Blocks of a few fixed sizes (32 bytes to 32 KB), handed out and taken back
// without the heap once the pools hold enough: a good number of each size
// is made at the first reservePoolBlocks(), a class that runs dry takes a
// slab more, and freed blocks wait for the next request (they go out before
// blocks never handed out, which are cut from their slab only when first
// asked for: reserved memory the game never uses is never written, so it
// takes no room in memory); slabs are never given back. Bigger or unusually aligned requests go to the heap. For what
// comes and goes during play - Bullet's pair records, routine frames, the
// scene's objects and components - so that a frame allocates nothing and a
// reload little. Main thread only.

#include <cstddef>
#include <memory>

namespace sf {

void* poolAllocate(std::size_t size, std::size_t alignment = 16);
void poolRelease(void* block);  // nullptr is fine
// Makes the first blocks of every size (about 600 KB); later calls do nothing.
void reservePoolBlocks();
// Makes sure every size has spare blocks for `quarters` quarters as many
// again as it hands out now (and at least one refill's worth). Called where
// the scene grows anyway, so that what follows in the next frames comes from
// blocks already made: a load asks for six quarters and, as it asks for more
// than four, also keeps a first reservation's worth of each size spare
// beyond that (what the runs will clone); a load's first physics step and a
// world made anew ask for half (the default); a template about to be cloned
// asks for a quarter (its shapes and contacts made at the next step), so that
// the room a load made lasts the run out instead of being topped up a few
// blocks at a time in the frames of play.
void reservePoolHeadroom(std::size_t quarters = 2);

// Blocks handed out and not returned, and the blocks made in all.
std::size_t poolBlocksInUse();
std::size_t poolBlocks();

// Scene objects and the lists they hold take their memory from the pools
// (see PoolAllocator), except in the sanitizer build: there they stay on the
// heap, where a use after destruction is caught.
#if defined(__SANITIZE_ADDRESS__)
#define SF_SCENE_MEMORY_FROM_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SF_SCENE_MEMORY_FROM_POOLS 0
#endif
#endif
#ifndef SF_SCENE_MEMORY_FROM_POOLS
#define SF_SCENE_MEMORY_FROM_POOLS 1
#endif

// An allocator for the standard containers of what comes and goes with the
// scene (an object's children and components): a scene built again takes the
// blocks the last one gave back.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
#if SF_SCENE_MEMORY_FROM_POOLS
    // The elements are often pointers: their size is what is meant.
    return static_cast<T*>(poolAllocate(n * sizeof(T), alignof(T)));  // NOLINT(bugprone-sizeof-expression)
#else
    return std::allocator<T>().allocate(n);
#endif
  }
  void deallocate(T* p, std::size_t n) noexcept {
#if SF_SCENE_MEMORY_FROM_POOLS
    (void)n;
    poolRelease(p);
#else
    std::allocator<T>().deallocate(p, n);
#endif
  }
  friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};

}  // namespace sf
