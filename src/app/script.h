#pragma once
// Scripts of timed input for the headless driver (docs/headless.md).
//
//   # comment
//   0.5 tap
//   2 key T
//   3 click UpgradeCloseButton
//   10 clock +60
//   10 clock "2024-03-03 14:05:09"
//   12 dump Player ProgressText
//   14 capture shots/flight.png
//
// One command a line: SECONDS COMMAND [ARGS], SECONDS of unscaled game time
// since the start.

#include <optional>
#include <string>
#include <vector>

#include "engine/base/datetime.h"

namespace sf::cli {

struct ScriptCommand {
  enum class Kind { Tap, Key, Click, Pause, Focus, Quit, Clock, TimeScale, Dump, Capture };
  double seconds = 0.0;
  int line = 0;
  Kind kind = Kind::Tap;
  char key = 0;                    // Key
  std::string name;                // Click; Capture: the PNG's path
  bool flag = false;               // Pause, Focus
  std::optional<double> minutes;   // Clock +MINUTES
  std::optional<DateTime> moment;  // Clock "YYYY-MM-DD HH:MM:SS"
  float timeScale = 1.0f;          // TimeScale
  std::vector<std::string> names;  // Dump
};

struct ScriptError {
  int line;
  std::string message;
};

// Parses a whole script. On the first bad line returns nullopt and fills `error`.
std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, ScriptError* error);

}  // namespace sf::cli
