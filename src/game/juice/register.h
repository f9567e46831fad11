#pragma once
// Registers the component types of juice/ (the sounds and the look of a
// run's action: RunSounds, RunJuice) by name.

namespace sf::game {

void registerJuiceComponents();

}  // namespace sf::game
