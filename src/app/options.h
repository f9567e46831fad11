#pragma once
// The command line of springfling (docs/headless.md).

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/datetime.h"

namespace sf::cli {

struct Options {
  bool headless = false;
  bool render = false;      // headless: draw every frame offscreen
  bool fullscreen = false;  // window mode
  // The developer aids (on-screen log, screenshot keys, push key): --dev or
  // SPRINGFLING_DEV=1.
  bool developer = false;
  std::string gl = "gl33";  // the window's or --render's GL: "gl33" (GL 3.3 core) or "gles3" (OpenGL ES 3.0)
  std::string dataDir;
  bool dataDirGiven = false;  // --data-dir was given (else the default folder)
  std::string scene;
  std::string script;
  int fps = 60;
  double seconds = 600.0;
  bool secondsGiven = false;  // window mode plays on unless --seconds is given
  std::optional<std::uint64_t> seed;
  std::optional<DateTime> now;
  enum class LogFormat { None, Text, Jsonl } log = LogFormat::Text;
  int screenWidth = 1080;
  int screenHeight = 1920;
  bool screenGiven = false;
  // The session's mix as a 16-bit stereo WAV ("" = none); with audioStems
  // also each bus's part beside it (headless only).
  std::string audioOut;
  bool audioStems = false;
  // The auto-play bot.
  int autoplay = 0;
  std::string policy = "cheapest";
  std::string report;
  // The bot's clock column counts from here (a batch of several sessions).
  std::optional<DateTime> batchStart;
  // --record FILE: the session's recording; --replay FILE: play one back.
  std::string record;
  std::string replay;
  // --video DIR: with --replay --render, the replay's pictures, 30 a second.
  std::string video;
};

// $XDG_DATA_HOME/springfling, else $HOME/.local/share/springfling; each only
// when it is an absolute path. Empty when neither is: the game then asks for
// --data-dir.
std::string defaultDataDir();
// The shipped main scene.
std::string defaultScenePath();
// True when the environment asks for developer mode (SPRINGFLING_DEV=1).
bool developerModeFromEnvironment();

}  // namespace sf::cli
