#pragma once
// Bobs its object up and down on the sea: each frame adds one step of a sine
// of the physics time to the height.

#include "engine/core/scene.h"

namespace sf::game {

class FloatOnSea final : public Component {
 public:
  Vec3 tempPos{};
  float motionCycle = 0.0f;
  float motionRange = 0.0f;

  void fields(FieldVisitor& v) override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace sf::game
