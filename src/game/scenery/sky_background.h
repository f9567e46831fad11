#pragma once
// Drifts the sky's flying objects along their own axes every frame.

#include "engine/core/scene.h"

namespace sf::game {

class SkyBackground final : public Component {
 public:
  Ref<GameObject> balloon;
  Ref<GameObject> plane;
  Ref<GameObject> rocket;
  Ref<GameObject> spaceShuttle;
  Ref<GameObject> satellite;
  Ref<GameObject> spaceStation;

  void fields(FieldVisitor& v) override;
  void onFrame() override;
};

}  // namespace sf::game
