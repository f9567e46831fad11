#pragma once
// The interface's icons, drawn from the SVG files in assets/ui/ at build time
// (scripts/svg_icons.py with rsvg-convert): each registered as a picture
// under its file name, in place of any picture of that name made in code.

namespace sf::game {

void registerUiIcons();

}  // namespace sf::game
