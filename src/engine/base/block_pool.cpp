#include "engine/base/block_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace sf {

namespace {

// Every block starts with a header of one alignment unit; the caller's memory
// follows it, aligned to 16 bytes (what Bullet asks for).
constexpr std::size_t kHeader = 16;
// 32, 64, ... 32768 bytes: the largest for the lists Bullet doubles as a run
// gets busy (its pair cache, its solver's rows), so that they grow from
// blocks made at load, not from the heap in the middle of play.
constexpr int kClasses = 11;
constexpr std::size_t kSmallest = 32;
constexpr std::uint32_t kLarge = 0xFFFFFFFFu;
// Blocks made per class by the first reservation (about 600 KB), and per
// refill when a class runs dry.
constexpr int kInitial[kClasses] = {256, 256, 256, 256, 64, 64, 16, 16, 8, 4, 4};
constexpr int kRefill[kClasses] = {64, 64, 64, 32, 16, 16, 8, 8, 4, 2, 2};

struct Header {
  std::uint32_t sizeClass;  // kLarge: straight from the heap
  std::uint32_t offset;     // large blocks: from the heap's pointer to this header
  std::uint64_t unused;
};
static_assert(sizeof(Header) == kHeader);

struct FreeBlock {
  FreeBlock* next;
};

// A stretch of a slab never handed out: blocks are cut from it as they are
// first asked for, so that memory a reservation makes and the game never
// uses is never written (the system gives it pages only once written).
struct Fresh {
  unsigned char* next = nullptr;
  unsigned char* end = nullptr;
};
constexpr int kFreshPerClass = 8;

struct Pools {
  FreeBlock* free[kClasses] = {};
  Fresh fresh[kClasses][kFreshPerClass] = {};
  int freshCount[kClasses] = {};
  std::size_t made[kClasses] = {};
  std::size_t spare[kClasses] = {};
  std::size_t inUse = 0;
  std::size_t blocks = 0;
};

Pools& pools() {
  static Pools p;
  return p;
}

std::size_t classSize(int c) { return kSmallest << c; }

int classOf(std::size_t size) {
  for (int c = 0; c < kClasses; ++c)
    if (size <= classSize(c)) return c;
  return -1;
}

// One slab of `count` blocks of class c, straight onto its free list. Slabs
// are never given back: the pools keep what the busiest moment needed.
void pushFree(Pools& p, int c, unsigned char* at) {
  auto* h = static_cast<Header*>(static_cast<void*>(at));
  h->sizeClass = static_cast<std::uint32_t>(c);
  h->offset = 0;
  auto* f = static_cast<FreeBlock*>(static_cast<void*>(at + kHeader));
  f->next = p.free[c];
  p.free[c] = f;
}

void refill(int c, int count) {
  const std::size_t stride = kHeader + classSize(c);
  auto* slab = static_cast<unsigned char*>(std::aligned_alloc(16, stride * static_cast<std::size_t>(count)));
  if (!slab) throw std::bad_alloc();
  Pools& p = pools();
  if (p.freshCount[c] == kFreshPerClass) {
    // Room for one stretch more: the oldest is cut into free blocks now.
    Fresh& old = p.fresh[c][0];
    for (unsigned char* at = old.next; at < old.end; at += stride) pushFree(p, c, at);
    std::copy(p.fresh[c] + 1, p.fresh[c] + kFreshPerClass, p.fresh[c]);
    --p.freshCount[c];
  }
  p.fresh[c][p.freshCount[c]++] = {slab, slab + stride * static_cast<std::size_t>(count)};
  p.made[c] += static_cast<std::size_t>(count);
  p.spare[c] += static_cast<std::size_t>(count);
  p.blocks += static_cast<std::size_t>(count);
}

// A block of class c: one freed before, else the next of the newest fresh
// stretch, else from a new slab.
FreeBlock* take(Pools& p, int c) {
  if (!p.free[c]) {
    if (p.freshCount[c] == 0) refill(c, kRefill[c]);
    Fresh& f = p.fresh[c][p.freshCount[c] - 1];
    unsigned char* at = f.next;
    f.next += kHeader + classSize(c);
    if (f.next >= f.end) --p.freshCount[c];
    auto* h = static_cast<Header*>(static_cast<void*>(at));
    h->sizeClass = static_cast<std::uint32_t>(c);
    h->offset = 0;
    return static_cast<FreeBlock*>(static_cast<void*>(at + kHeader));
  }
  FreeBlock* f = p.free[c];
  p.free[c] = f->next;
  return f;
}

void* allocate(std::size_t size, std::size_t alignment) {
  const std::size_t align = alignment > 16 ? alignment : 16;
  const int c = align == 16 ? classOf(size) : -1;
  Pools& p = pools();
  if (c >= 0) {
    FreeBlock* f = take(p, c);
    --p.spare[c];
    ++p.inUse;
    return f;
  }
  // Large or unusually aligned: from the heap, with room to align and a header.
  auto* raw = static_cast<unsigned char*>(std::malloc(size + align + kHeader));
  if (!raw) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(raw) + kHeader;
  start = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  auto* user = reinterpret_cast<unsigned char*>(start);
  auto* h = static_cast<Header*>(static_cast<void*>(user - kHeader));
  h->sizeClass = kLarge;
  h->offset = static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(h) - raw);
  return user;
}

void release(void* ptr) {
  if (!ptr) return;
  auto* user = static_cast<unsigned char*>(ptr);
  auto* h = static_cast<Header*>(static_cast<void*>(user - kHeader));
  if (h->sizeClass == kLarge) {
    std::free(reinterpret_cast<unsigned char*>(h) - h->offset);
    return;
  }
  Pools& p = pools();
  auto* f = static_cast<FreeBlock*>(static_cast<void*>(user));
  f->next = p.free[h->sizeClass];
  p.free[h->sizeClass] = f;
  ++p.spare[h->sizeClass];
  --p.inUse;
}

}  // namespace

void* poolAllocate(std::size_t size, std::size_t alignment) { return allocate(size, alignment); }
void poolRelease(void* block) { release(block); }

void reservePoolBlocks() {
  static bool reserved = false;
  if (reserved) return;
  reserved = true;
  for (int c = 0; c < kClasses; ++c) refill(c, kInitial[c]);
}

void reservePoolHeadroom(std::size_t quarters) {
  reservePoolBlocks();
  Pools& p = pools();
  for (int c = 0; c < kClasses; ++c) {
    const std::size_t spare = p.spare[c];
    const std::size_t used = p.made[c] - spare;
    std::size_t want = std::max(static_cast<std::size_t>(kRefill[c]), used * quarters / 4);
    // A load also keeps a first reservation's worth of every size spare:
    // what the scene hardly uses until it plays (a particle burst's room).
    if (quarters > 4) want += static_cast<std::size_t>(kInitial[c]);
    if (spare < want) refill(c, static_cast<int>(want - spare));
  }
}

std::size_t poolBlocksInUse() { return pools().inUse; }
std::size_t poolBlocks() { return pools().blocks; }

}  // namespace sf
