#pragma once

#include <vector>

#include "app/options.h"
#include "app/script.h"

namespace sf::cli {

// Runs the game without a window on the fixed frame time, playing the
// script's commands. Returns the exit code.
int runHeadless(const Options& options, const std::vector<ScriptCommand>& script);

}  // namespace sf::cli
