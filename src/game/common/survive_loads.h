#pragma once
// Keeping an object alive across scene loads. Only a root object is kept: an
// object inside a canvas (a panel) stays where it is and goes with its scene,
// since moving it out of its canvas would stop it from being shown.

#include "engine/core/scene.h"

namespace sf::game {

// Returns whether the object will survive scene loads.
inline bool requestSurviveLoads(GameObject& object) {
  if (object.parent()) return false;
  object.scene().markPersistent(object);
  return true;
}

}  // namespace sf::game
