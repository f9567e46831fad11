#pragma once

#include <vector>

#include "app/options.h"
#include "app/script.h"

namespace sf::cli {

// Plays the game in a window. Returns the exit code.
int runWindow(const Options& options, const std::vector<ScriptCommand>& script);
// The auto-play bot: plays options.autoplay whole runs headless.
int runAutoplay(const Options& options);

}  // namespace sf::cli
