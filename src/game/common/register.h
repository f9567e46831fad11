#pragma once
// Registers every game component type with the engine, by subsystem. Each
// subsystem's function lives in its own folder (register.cpp).

namespace sf::game {

void registerRunComponents();        // run/ (and the distance bar)
void registerEconomyComponents();    // economy/
void registerOfflineComponents();    // offline/
void registerScreensComponents();    // screens/
void registerEffectsComponents();    // effects/
void registerFeedbackComponents();   // feedback/
void registerSceneryComponents();    // scenery/
void registerDevtoolsComponents();   // devtools/

// All of the above, plus the engine's own component types.
void registerAllComponents();

}  // namespace sf::game
