/*
 * Puts counting versions of the malloc family in front of the C library's, or hooks into
 * AddressSanitizer where that is built in, and tallies requests and bytes in two atomics. With
 * recording on, requests also leave their call stacks in a pending table of fixed size.
 * keepRecorded() merges those into the kept table or drops them, and printRecordedStacks() prints
 * and clears the kept one. A caller therefore turns recording on, runs a stretch of work, calls
 * keepRecorded(), and prints at the end.
 */
#include "malloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <execinfo.h>

#if defined(__SANITIZE_ADDRESS__)
#define SF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SF_ASAN 1
#endif
#endif

#if SF_ASAN
// The sanitizer's allocation hook (its own header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace sf::alloc {

namespace {

// Constant-initialised, so requests made before dynamic initialisation starts are counted too.
std::atomic<std::uint64_t> g_count{0};
std::atomic<std::uint64_t> g_bytes{0};
std::atomic<bool> g_recording{false};

// Recorded stacks: a fixed table, so that recording allocates nothing.
constexpr int kDepth = 12;
constexpr int kMaxStacks = 4096;
struct Stack {
  void* frames[kDepth];
  int depth;
  std::uint64_t hits;
};
Stack g_stacks[kMaxStacks];
int g_stackCount = 0;
thread_local bool t_inRecorder = false;

// Stacks of the current stretch wait here until the caller keeps or drops them.
constexpr int kMaxPending = 1024;
Stack g_pending[kMaxPending];
int g_pendingCount = 0;

// Stacks with the same depth and the same return addresses share one entry and add a hit. Once the
// table is full, new stacks are dropped while known ones go on counting.
void keep(const Stack& p) {
  for (int i = 0; i < g_stackCount; ++i) {
    Stack& s = g_stacks[i];
    if (s.depth == p.depth && std::memcmp(s.frames, p.frames, sizeof(void*) * static_cast<std::size_t>(p.depth)) == 0) {
      ++s.hits;
      return;
    }
  }
  if (g_stackCount < kMaxStacks) g_stacks[g_stackCount++] = p;
}

void record() {
  // backtrace() may itself allocate and come back here through malloc; the per-thread flag ends
  // that recursion. With the pending table full, a request is still counted but its stack is not
  // stored.
  if (t_inRecorder || g_pendingCount >= kMaxPending) return;
  t_inRecorder = true;
  // Two spare slots make up for the skipped frames: 14 captured leave 12, which just fills
  // Stack::frames.
  void* frames[kDepth + 2];
  int n = backtrace(frames, kDepth + 2);
  // Leave out this function and the allocation function itself.
  int skip = n > 2 ? 2 : 0;
  Stack& s = g_pending[g_pendingCount++];
  s.depth = n - skip;
  std::memcpy(s.frames, frames + skip, sizeof(void*) * static_cast<std::size_t>(s.depth));
  s.hits = 1;
  t_inRecorder = false;
}

inline void counted(std::size_t size) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(size, std::memory_order_relaxed);
  if (g_recording.load(std::memory_order_relaxed)) record();
}

#if SF_ASAN
void onMalloc(const volatile void*, std::size_t size) { counted(size); }
void onFree(const volatile void*) {}
struct InstallHooks {
  InstallHooks() { __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree); }
} g_install;
#endif

}  // namespace

std::uint64_t count() { return g_count.load(std::memory_order_relaxed); }
std::uint64_t bytes() { return g_bytes.load(std::memory_order_relaxed); }

void recordStacks(bool on) {
  if (on) {
    // The first backtrace loads the unwinder, which allocates: do it now.
    void* warm[2];
    t_inRecorder = true;
    backtrace(warm, 2);
    t_inRecorder = false;
  }
  g_recording.store(on, std::memory_order_relaxed);
}

void keepRecorded(bool keepThem) {
  if (keepThem)
    for (int i = 0; i < g_pendingCount; ++i) keep(g_pending[i]);
  // Emptied on both paths, which makes room for the next stretch.
  g_pendingCount = 0;
}

void printRecordedStacks(int top) {
  // Recording pauses so that allocations made while printing do not enter the pending table.
  bool was = g_recording.exchange(false);
  // Most frequent first (a selection sort over a small table).
  for (int i = 0; i < g_stackCount && i < top; ++i) {
    int best = i;
    for (int j = i + 1; j < g_stackCount; ++j)
      if (g_stacks[j].hits > g_stacks[best].hits) best = j;
    std::swap(g_stacks[i], g_stacks[best]);
    std::fprintf(stderr, "--- %llu allocations from:\n", static_cast<unsigned long long>(g_stacks[i].hits));
    backtrace_symbols_fd(g_stacks[i].frames, g_stacks[i].depth, 2);
  }
  g_stackCount = 0;
  g_recording.store(was);
}

}  // namespace sf::alloc

#if !SF_ASAN
// The C library's own entry points behind the public names.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);

// free() stays the C library's, since the blocks come from its own allocator. Counting comes
// before the call, so a request that fails is counted too.
void* malloc(std::size_t size) {
  sf::alloc::counted(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  sf::alloc::counted(n * size);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  // Adds the whole new size, not the growth: going from 100 to 150 bytes adds 150.
  sf::alloc::counted(size);
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  sf::alloc::counted(size);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  sf::alloc::counted(size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  // Checked before counting, so a rejected alignment leaves the totals alone. A power of two
  // shares no bit with itself minus one: 16 & 15 is 0, while 24 & 23 is 16.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  sf::alloc::counted(size);
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) {
  sf::alloc::counted(size);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
  sf::alloc::counted(size);
  return __libc_pvalloc(size);
}
}
#endif
