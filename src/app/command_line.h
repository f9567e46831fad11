#pragma once
// The command line of springfling, read without running anything: the flags
// of the game and the driver, or the store tool's command (docs/headless.md).

#include <string>
#include <vector>

#include "app/options.h"

namespace sf::cli {

struct CommandLine {
  enum class Action {
    Game,   // play: headless, the bot or the window (options)
    Store,  // the store tool on storePath with storeArgs
    Help,   // print `text` (the help or the version) and end with 0
    Error,  // print `text` (one line) and end with exitCode
  };
  Action action = Action::Game;
  Options options;
  std::string storePath;
  std::vector<std::string> storeArgs;
  std::string text;
  int exitCode = 0;
};

// Reads the flags. Every value is checked here (ranges, finite numbers, time
// stamps, sizes); a bad one gives Action::Error with exit code 2 and a line
// "springfling: ..." naming the flag. The script file is named, not read.
CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace sf::cli
