#pragma once
// Registers the component types of feedback/ (sound and vibration) by name.

namespace sf::game {

void registerFeedbackComponents();

}  // namespace sf::game
