#pragma once
// Counts every heap allocation of the benchmark process, so that a benchmark
// can report allocations per frame. Include in exactly one file of a
// benchmark program (each bench/*.cpp is its own program).

#include <atomic>
#include <cstdlib>
#include <new>

namespace sf::bench {
inline std::atomic<long long> g_allocations{0};
inline long long allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace sf::bench

// None is inlined: seen inline, malloc() and free() next to new-expressions
// look mismatched to the compiler.
[[gnu::noinline]] void* operator new(std::size_t size) {
  sf::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
