#pragma once
// Registers the component types of feedback/ (sound and vibration) by name.

namespace sf::game {

void registerFeedbackComponents();

// The pictures and sound clips of feedback/, by name (engine/core/content.h).
void registerFeedbackPictures();  // the sound and vibration switches' icons
void registerFeedbackClips();     // the music and the effects

}  // namespace sf::game
