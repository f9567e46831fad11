#pragma once
// The UI shapes every screen uses ("panel", "button", "circle"), registered
// by name with the engine's pictures (engine/core/content.h).

namespace sf::game {

void registerCommonPictures();

}  // namespace sf::game
