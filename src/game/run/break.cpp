/*
 * Sets the child pieces of `fragment` loose as physics bodies, either by a direct call, by method
 * name or through the `test` flag polled each frame.
 */
#include "game/run/break.h"

#include "engine/physics/rigid_body.h"

namespace sf::game {

void Break::fields(FieldVisitor& v) {
  field(v, "fragment", fragment);
  field(v, "test", test);
  field(v, "force", force);
}

void Break::methods(MethodVisitor& m) {
  m.method("BreakIntoPieces", [this] { BreakIntoPieces(); });
}

void Break::onFrame() {
  if (test) BreakIntoPieces();
}

void Break::BreakIntoPieces() {
  if (GameObject* parent = fragment.get()) {
    const std::size_t n = parent->childCount();
    for (std::size_t i = 0; i < n; ++i) {
      GameObject* piece = parent->child(i);
      if (!piece) continue;
      if (RigidBody* b = piece->getComponent<RigidBody>()) {
        b->setUseGravity(true);
        // Kinematic bodies ignore forces, so this comes before the push.
        b->setKinematic(false);
        b->addForce({force, 0.0f, 0.0f}, ForceKind::Force);
      }
      if (MeshCollider* c = piece->getComponent<MeshCollider>()) c->setEnabled(true);
    }
  }
  // Cleared even when `fragment` is empty, so the flag gives a single attempt.
  test = false;
}

}  // namespace sf::game
