#pragma once

namespace sf::cli {

// Parses the command line and runs the game, the headless driver or the
// store tool. Returns the process exit code: 0 normal end, 2 bad usage or bad
// input, 1 an internal failure.
int run(int argc, char** argv);

}  // namespace sf::cli
