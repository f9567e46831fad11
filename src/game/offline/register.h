#pragma once
// Registers the component types of offline/ (the time away and the app's pause and quit) by name.

namespace sf::game {

void registerOfflineComponents();

}  // namespace sf::game
