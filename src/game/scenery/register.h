#pragma once
// Registers the component types of scenery/ (ambient motion and effect clean-up) by name.

namespace sf::game {

void registerSceneryComponents();

// The pictures and sound clips of scenery/, by name (engine/core/content.h).
void registerSceneryPictures();  // the sky's stars

}  // namespace sf::game
