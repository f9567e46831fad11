#pragma once
// A prop (or the spring pen) that shatters: its pieces under `fragment` fall
// loose and are pushed along +X.

#include "engine/core/scene.h"

namespace sf::game {

class Break final : public Component {
 public:
  Ref<GameObject> fragment;
  // Developer switch: while set, the prop shatters on the next frame.
  bool test = false;
  // X component of the force given to each piece.
  float force = 0.0f;

  void fields(FieldVisitor& v) override;
  void methods(MethodVisitor& m) override;
  void onFrame() override;

  void BreakIntoPieces();
};

}  // namespace sf::game
