#include "game/scenery/spinners.h"

namespace sf::game {

void Spinner::fields(FieldVisitor& v) { field(v, "rotateSpeed", rotateSpeed); }

void Spinner::onFrame() {
  Vec3 turn{};
  turn.*axis_ = rotateSpeed;
  GameObject& g = transform();
  g.setLocalRotation(g.localRotation() * Quat::fromEuler(turn));
}

}  // namespace sf::game
