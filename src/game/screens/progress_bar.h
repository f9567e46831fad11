#pragma once
// The on-screen distance bar; computes the run distance every frame.

#include <cstdint>

#include "engine/core/scene.h"

namespace sf::game {

class ProgressBar final : public Component {
 public:
  float firstFlyLength = 0.0f;
  float currentLevelLength = 0.0f;
  float currentLength = 0.0f;

  void ChangeSlider(std::int32_t nowLevel, std::int32_t levelLength);
  void FirstFlyBar();
};

}  // namespace sf::game
