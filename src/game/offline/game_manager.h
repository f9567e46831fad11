#pragma once
// Holds the process-wide flag that says a run is being played; the
// background and foreground timing acts only while it is false.

#include "engine/core/scene.h"

namespace sf::game {

class GameManager final : public Component {
 public:
  static bool isPlaying;
  void onCreate() override;
};

}  // namespace sf::game
