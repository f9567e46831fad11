#pragma once
// Registers the component types of effects/ (the coin bursts) by name.

namespace sf::game {

void registerEffectsComponents();

}  // namespace sf::game
