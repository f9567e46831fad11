#pragma once
// Registers the component types of economy/ (the upgrades, the money and the offline reward offer) by name.

namespace sf::game {

void registerEconomyComponents();

// The pictures and sound clips of economy/, by name (engine/core/content.h).
void registerEconomyPictures();  // the coin and the upgrades' icons

}  // namespace sf::game
