#pragma once
// The kinds of haptic pulse the game asks for; callers pass the number as a
// 32-bit level.

#include <cstdint>

namespace sf::game {

enum class HapticTypes : std::int32_t {
  Selection = 0,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  Success,
  Warning,
  Failure
};

}  // namespace sf::game
