#pragma once
// One seeded generator for the whole game. The same seed gives the same
// sequence on every machine (the engine does not use std distributions, whose
// results differ between standard libraries).

#include <cstdint>

namespace sf {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  std::uint64_t nextU64();
  // Uniform in [0, 1).
  double nextDouble();
  // Real between two bounds, both inclusive in the sense that either can come
  // out after rounding; min > max swaps them.
  float range(float min, float max);
  // Whole number from the inclusive lower to the exclusive upper bound;
  // returns min when max <= min.
  int range(int min, int max);

 private:
  std::uint64_t s_[4] = {};
};

// The game's generator.
Random& random();

}  // namespace sf
