#pragma once
// Registers the component types of economy/ (the upgrades, the money and the offline reward offer) by name.

namespace sf::game {

void registerEconomyComponents();

}  // namespace sf::game
