#include "game/scenery/star_rotate.h"

namespace sf::game {

void StarRotate::fields(FieldVisitor& v) { field(v, "rotateSpeed", rotateSpeed); }

// About its own axes; per frame, so the turning rate follows the frame rate.
void StarRotate::onFrame() {
  GameObject& g = transform();
  g.setLocalRotation(g.localRotation() * Quat::fromEuler({0, rotateSpeed, 0}));
}

}  // namespace sf::game
