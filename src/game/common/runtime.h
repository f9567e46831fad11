#pragma once
// Puts together what a running game needs on top of the engine core: the
// physics, camera, animation and particle systems, and every component type.

#include "engine/core/engine.h"

namespace sf::game {

// Registers every component type and installs the engine systems into
// `engine`. Call once per Engine, before loading a scene.
void installRuntime(Engine& engine);

}  // namespace sf::game
