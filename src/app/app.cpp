#include "app/app.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/script.h"
#include "app/window.h"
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
    std::ifstream in(o.script, std::ios::binary);
    if (!in) return usageError("--script: cannot read " + o.script);
    std::stringstream ss;
    ss << in.rdbuf();
    ScriptError err;
    auto parsed = parseScript(ss.str(), &err);
    if (!parsed) return usageError(o.script + ":" + std::to_string(err.line) + ": " + err.message);
    script = std::move(*parsed);
  }

  if (!o.replay.empty()) return runReplay(o);
  if (o.autoplay > 0) return runAutoplay(o);
  if (o.headless) return runHeadless(o, script);
  return runWindow(o, script);
}

}  // namespace sf::cli
