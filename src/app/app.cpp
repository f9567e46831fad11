/*
 * Turns the parsed command line into one mode of the program and hands back that mode's exit code.
 * Help, usage errors and the store tool are answered first; for a game the script is read and
 * parsed whole before any mode starts, so a bad script ends the program with 2 and plays nothing.
 */
#include "app/app.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/script.h"
#include "app/window.h"
#include "engine/base/input_file.h"
#include "engine/store/store_tool.h"

namespace sf::cli {

namespace {

int usageError(const std::string& message) {
  std::fprintf(stderr, "springfling: %s\n", message.c_str());
  return 2;
}

}  // namespace

int run(int argc, char** argv) {
  CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::Help:
      std::cout << line.text;
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "%s\n", line.text.c_str());
      return line.exitCode;
    case CommandLine::Action::Store:
      return runStoreTool(line.storePath, line.storeArgs, std::cout, std::cerr);
    case CommandLine::Action::Game:
      break;
  }
  const Options& o = line.options;

  std::vector<ScriptCommand> script;
  if (!o.script.empty()) {
    std::string why;
    const std::optional<std::string> text = readInputFile(o.script, &why);
    if (!text) return usageError("--script: " + why);
    ScriptError err;
    auto parsed = parseScript(*text, &err);
    if (!parsed) return usageError(o.script + ":" + std::to_string(err.line) + ": " + err.message);
    script = std::move(*parsed);
  }

  // The order decides which mode wins when several are asked for: replay, autoplay, headless, then
  // the window. The first two are not given the script.
  if (!o.replay.empty()) return runReplay(o);
  if (o.autoplay > 0) return runAutoplay(o);
  if (o.headless) return runHeadless(o, script);
  return runWindow(o, script);
}

}  // namespace sf::cli
