#pragma once
// Whole-coin arithmetic that never overflows: results outside the 32-bit range
// stop at its ends.

#include <cmath>
#include <cstdint>
#include <limits>

namespace sf::game {

constexpr std::int32_t clampToInt32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

constexpr std::int32_t addMoney(std::int32_t a, std::int32_t b) {
  return clampToInt32(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b));
}

constexpr std::int32_t subtractMoney(std::int32_t a, std::int32_t b) {
  return clampToInt32(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

constexpr std::int32_t multiplyMoney(std::int32_t a, std::int32_t b) {
  return clampToInt32(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}

// A real truncated toward zero to a whole number; out of range stops at the
// ends, NaN gives 0.
inline std::int32_t truncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace sf::game
