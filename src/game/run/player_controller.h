#pragma once
// The flying character's run, from launch to rest.

#include "engine/core/scene.h"

namespace sf::game {

class PlayerController final : public Component {
 public:
  float firstRiseTime = 0.0f;
  bool isPlayerDead = false;

  // The launch, called by the timing meter.
  void FirstFly();
};

}  // namespace sf::game
