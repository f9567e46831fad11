/*
 * Moves the plane, the rocket and the shuttle a small step each frame; the other fields are
 * exposed but not moved here.
 */
#include "game/scenery/sky_background.h"

#include "engine/core/time.h"

namespace sf::game {

namespace {
// Moves `object` by `localDirection` (its own axes) at `speed` units per second.
void drift(const Ref<GameObject>& object, Vec3 localDirection, float speed) {
  GameObject* g = object.get();
  if (!g) return;
  // Scaled by the frame time, so the speed does not depend on the frame rate: at 4 units per
  // second a 0.02 s frame moves 0.08 units.
  Vec3 step = localDirection * time().deltaTime * speed;
  g->setPosition(g->position() + g->rotation().rotate(step));
}
}  // namespace

void SkyBackground::fields(FieldVisitor& v) {
  field(v, "balloon", balloon);
  field(v, "plane", plane);
  field(v, "rocket", rocket);
  field(v, "spaceShuttle", spaceShuttle);
  field(v, "satellite", satellite);
  field(v, "spaceStation", spaceStation);
}

void SkyBackground::onFrame() {
  drift(plane, {0, 0, 1}, 4.0f);
  drift(rocket, {0, 1, 0}, 5.0f);
  drift(spaceShuttle, {0, 0, 1}, 5.0f);
}

}  // namespace sf::game
