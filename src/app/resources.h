#pragma once
// Where the game's own files are: the scenes and pictures (assets/), the font
// (fonts/) and the icon (icons/). They live in one folder found from the
// executable's place, never from a path compiled in:
// - installed: <prefix>/bin/springfling reads <prefix>/share/springfling;
// - in a build tree: build/<preset>/src/app/springfling (and the test
//   programs in build/<preset>/tests) read build/<preset>/share/springfling,
//   which CMake fills with links to the source's assets and the font.

#include <string>

namespace sf::cli {

// The folder described above; when neither place has an assets folder, the
// installed place (so that an error names where the files were looked for).
std::string resourceDir();
// The folder of the running executable ("" when it cannot be told).
std::string executableDir();
// The bundled CJK font; "" when it is not there (the front end then uses its
// system default).
std::string bundledFontPath();
// The game's icon as a PNG (the one the desktop entry names), beside the
// resource folder: <share>/icons/hicolor/256x256/apps/springfling.png.
std::string iconPath();

}  // namespace sf::cli
