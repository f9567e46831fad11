#pragma once
// Spins a star about its own up axis by a fixed angle every frame.

#include "engine/core/scene.h"

namespace sf::game {

class StarRotate final : public Component {
 public:
  float rotateSpeed = 0.0f;  // degrees per frame

  void fields(FieldVisitor& v) override;
  void onFrame() override;
};

}  // namespace sf::game
