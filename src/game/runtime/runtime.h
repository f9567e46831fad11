#pragma once
// Puts the game together on top of the engine core: every component type of
// the engine and of each game folder, the game's pictures and sound clips, and
// the physics, camera, animation and particle systems.

#include "engine/core/engine.h"

namespace sf::game {

// The engine's own component types and every game folder's.
void registerAllComponents();

// Every game folder's pictures and sound clips (engine/core/content.h).
void registerGameContent();

// Puts the process-wide switches, their listeners and the once-per-process
// flags back as a new process starts with them (tests and fuzzing start the
// game many times in one process).
void resetProcessStateForTests();

// Registers every component type and the game's content, and installs the engine systems into
// `engine`. Call once per Engine, before loading a scene.
void installRuntime(Engine& engine);

}  // namespace sf::game
