/*
 * Exposes the pad's push value to the field visitor by name.
 */
#include "game/run/rebound.h"

namespace sf::game {

void Rebound::fields(FieldVisitor& v) { field(v, "reboundForce", reboundForce); }

}  // namespace sf::game
