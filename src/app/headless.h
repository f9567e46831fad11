#pragma once

#include <vector>

#include "app/options.h"
#include "app/script.h"

namespace sf::cli {

// Runs the game without a window on the fixed frame time, playing the
// script's commands. Returns the exit code.
int runHeadless(const Options& options, const std::vector<ScriptCommand>& script);
// Plays options.replay back (docs/headless.md): 0 as the session went, 2 a
// recording that cannot be played, 3 one that stops short (played to where
// it stops), 1 a replay that went another way than the session.
int runReplay(const Options& options);

}  // namespace sf::cli
