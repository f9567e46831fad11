#pragma once
// Counts the heap allocations of the whole process at the C level: every
// malloc, calloc, realloc and aligned allocation, whoever makes it (our code,
// the standard library's operator new, Bullet, SQLite). Link the library
// sf_malloc_counter into a benchmark or test program to switch it on; the
// program's own malloc family then stands in front of the C library's.
// Under AddressSanitizer the sanitizer owns malloc, and the count comes from
// its allocation hook instead (calloc and realloc included).

#include <cstddef>
#include <cstdint>

namespace sf::alloc {

// Allocations since the program started (all threads).
std::uint64_t count();
// Bytes asked for by those allocations.
std::uint64_t bytes();

// While a recorder is set, every allocation's call stack is kept (up to a
// fixed number of them), so that a benchmark can name where steady frames
// allocate. Off by default; the counting itself costs one increment.
void recordStacks(bool on);
// Recorded stacks wait until this says whether to keep them (a benchmark
// keeps those of the frames it is looking at).
void keepRecorded(bool keep);
// Prints the call sites recorded so far, most frequent first, to stderr, and
// forgets them.
void printRecordedStacks(int top);

}  // namespace sf::alloc
