#pragma once
// Registers the component types of scenery/ (ambient motion and effect clean-up) by name.

namespace sf::game {

void registerSceneryComponents();

}  // namespace sf::game
