#pragma once
// Puts together what a running game needs on top of the engine core: the
// physics, camera, animation and particle systems, every component type, and
// the game's pictures and sound clips.

#include "engine/core/engine.h"

namespace sf::game {

// Registers every component type and the game's content, and installs the engine systems into
// `engine`. Call once per Engine, before loading a scene.
void installRuntime(Engine& engine);

}  // namespace sf::game
