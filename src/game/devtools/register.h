#pragma once
// Registers the component types of devtools/ (screenshots and the on-screen log) by name.

namespace sf::game {

void registerDevtoolsComponents();

}  // namespace sf::game
