// Command-line flags: the input is split at NUL bytes into arguments. Any
// command line is either taken with every value in range, or refused with one
// line naming what is wrong and exit code 2. Nothing is run.

#include <cmath>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using sf::fuzz::check;
  const std::string text = sf::fuzz::text(data, size);
  // The first entry fills the place of argv[0]. It counts towards the limit of 64, so the input
  // supplies at most 63 arguments.
  std::vector<std::string> args{"springfling"};
  std::size_t start = 0;
  while (start <= text.size() && args.size() < 64) {
    // Without a further NUL, find gives npos and min turns it into the text's end. For "a", NUL,
    // "b" (size 3) the pieces are 0 to 1 and 2 to 3; start then becomes 4 and the loop ends. Empty
    // input still yields one empty argument.
    const std::size_t end = std::min(text.find('\0', start), text.size());
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  // These pointers refer into the strings of args, so args must not change from here on.
  for (const std::string& a : args) argv.push_back(a.c_str());

  const sf::cli::CommandLine line = sf::cli::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  using A = sf::cli::CommandLine::Action;
  switch (line.action) {
    case A::Error:
      check(line.exitCode == 2, "a refused command line does not exit with 2");
      sf::fuzz::checkOneLine(line.text, "flag error");
      check(line.text.rfind("springfling: ", 0) == 0, "flag error without the program's name: " + line.text);
      break;
    case A::Help:
      check(!line.text.empty(), "empty help");
      break;
    case A::Store:
      check(!line.storeArgs.empty(), "store tool without a command");
      // "settings.db" is 11 characters long, so the bare file name is the shortest path accepted.
      check(line.storePath.size() >= 11 && line.storePath.ends_with("settings.db"), "store path " + line.storePath);
      break;
    case A::Game: {
      const sf::cli::Options& o = line.options;
      check(o.fps >= 1 && o.fps <= 1000, "fps out of range");
      check(std::isfinite(o.seconds) && o.seconds >= 0.0 && o.seconds <= 1.0e7, "seconds out of range");
      check(o.screenWidth >= 16 && o.screenWidth <= 16384 && o.screenHeight >= 16 && o.screenHeight <= 16384,
            "screen size out of range");
      check(o.autoplay >= 0 && o.autoplay <= 1000000, "autoplay out of range");
      // Reads as an implication: render may be set only together with headless.
      check(!o.render || o.headless, "--render without --headless");
      check(o.gl == "gl33" || o.gl == "gles3", "unknown GL " + o.gl);
      check(o.autoplay == 0 || o.headless, "--autoplay without --headless");
      check(!o.dataDir.empty() && !o.scene.empty(), "no data folder or scene");
      break;
    }
  }
  return 0;
}
