#pragma once
// Registers the component types of screens/ (the timing meter, the result and upgrade panels) by name.

namespace sf::game {

void registerScreensComponents();

}  // namespace sf::game
