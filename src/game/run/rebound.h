#pragma once
// Marks a rebound pad. The pad's upward push is the run controller's own
// constant; `reboundForce` is designer data that nothing reads.

#include "engine/core/scene.h"

namespace sf::game {

class Rebound final : public Component {
 public:
  float reboundForce = 0.0f;

  void fields(FieldVisitor& v) override;
};

}  // namespace sf::game
