#include "engine/base/random.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::reseed(std::uint64_t seed) {
  std::uint64_t state = seed;
  for (auto& word : s_) word = splitmix64(state);
}

std::uint64_t Random::nextU64() {
  // xoshiro256**
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

double Random::nextDouble() {
  // The top 53 bits give every double in [0, 1) on a grid of 2^-53.
  return static_cast<double>(nextU64() >> 11) * 0x1.0p-53;
}

float Random::range(float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return std::nanf("");
  if (min > max) std::swap(min, max);
  if (min == max) return min;
  if (std::isinf(min) || std::isinf(max)) {
    // No uniform value exists on an infinite interval: give one of the bounds.
    return (nextU64() >> 63) != 0 ? max : min;
  }
  // In double the span of two finite floats is finite, and the result is
  // clamped so that its conversion back to float stays in range.
  const double lo = min;
  const double hi = max;
  const double v = lo + (hi - lo) * nextDouble();
  return static_cast<float>(std::clamp(v, lo, hi));
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  // Span is at most 2^32 - 1. Multiply-and-shift with rejection of the few low
  // products that would favour some results (no modulo bias).
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  std::uint64_t m = (nextU64() >> 32) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-span) % span;
    while (low < threshold) {
      m = (nextU64() >> 32) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

Random& random() {
  static Random game;
  return game;
}

}  // namespace sf
