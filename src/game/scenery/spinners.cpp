#include "game/scenery/spinners.h"

#include <bit>

namespace sf::game {

void Spinner::fields(FieldVisitor& v) { field(v, "rotateSpeed", rotateSpeed); }

void Spinner::onFrame() {
  // The same angle every frame: its sines once, not at every frame.
  const auto speedBits = std::bit_cast<std::uint32_t>(rotateSpeed);
  if (!haveTurn_ || turnFor_ != speedBits) {
    Vec3 turn{};
    turn.*axis_ = rotateSpeed;
    turn_ = Quat::fromEuler(turn);
    turnFor_ = speedBits;
    haveTurn_ = true;
  }
  GameObject& g = transform();
  g.setLocalRotation(g.localRotation() * turn_);
}

}  // namespace sf::game
