#include "game/scenery/windmill_rotate.h"

namespace sf::game {

void WindmillRotate::fields(FieldVisitor& v) { field(v, "rotateSpeed", rotateSpeed); }

// About its own axes; per frame, so the turning rate follows the frame rate.
void WindmillRotate::onFrame() {
  GameObject& g = transform();
  g.setLocalRotation(g.localRotation() * Quat::fromEuler({0, 0, rotateSpeed}));
}

}  // namespace sf::game
