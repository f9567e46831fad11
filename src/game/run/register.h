#pragma once
// Registers the component types of run/ (the flight run: the character, its props and the distance bar) by name.

namespace sf::game {

void registerRunComponents();

}  // namespace sf::game
