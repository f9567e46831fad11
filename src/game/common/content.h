#pragma once
// The game's pictures and sound clips, registered by name with the engine's
// content registries (engine/core/content.h) at start-up. Each subsystem
// registers the content it owns, from its own folder.

namespace sf::game {

void registerCommonPictures();    // common/: the shared UI shapes
void registerScreensPictures();   // screens/: the meter's pointer, arrows
void registerEconomyPictures();   // economy/: the coin and the upgrades' icons
void registerFeedbackPictures();  // feedback/: the sound and vibration switches' icons
void registerFeedbackClips();     // feedback/: the music and the effects
void registerSceneryPictures();   // scenery/: the sky's stars

// All of the above. Call before the first frame is drawn (installRuntime does).
void registerGameContent();

}  // namespace sf::game
