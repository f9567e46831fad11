#pragma once
// The UI shapes every screen uses ("panel", "button", "button_pressed",
// "circle"), registered by name with the engine's pictures
// (engine/core/content.h), and the way each folder names its icons.

#include <string>

namespace sf::game {

void registerCommonPictures();

// Registers the icon `name` as the file ui/NAME.png: the build renders it
// from assets/ui/NAME.svg (cmake/UiPictures.cmake) into a content folder.
void addUiIcon(const std::string& name);

}  // namespace sf::game
