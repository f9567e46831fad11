#pragma once
// The vibration switch and the entry point of every haptic request.

#include <cstdint>

#include "engine/core/scene.h"

namespace sf::game {

class VibratorManager final : public Component {
 public:
  // Sends the pulse of a HapticTypes value when vibration is on; logs either way.
  static void Trigger(std::int32_t level);
};

}  // namespace sf::game
