#pragma once
// Puts the game together on top of the engine core: every component type of
// the engine and of each game folder, and the physics, camera, animation and
// particle systems.

#include "engine/core/engine.h"

namespace sf::game {

// The engine's own component types and every game folder's.
void registerAllComponents();

// Registers every component type and installs the engine systems into
// `engine`. Call once per Engine, before loading a scene.
void installRuntime(Engine& engine);

}  // namespace sf::game
