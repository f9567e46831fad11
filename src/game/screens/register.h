#pragma once
// Registers the component types of screens/ (the timing meter, the result and upgrade panels) by name.

namespace sf::game {

void registerScreensComponents();

// The pictures and sound clips of screens/, by name (engine/core/content.h).
void registerScreensPictures();  // the meter's pointer, arrows

}  // namespace sf::game
