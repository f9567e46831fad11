/*
 * Drives the command line parser and the script parser in-process and checks the values they yield
 * or the single error they report. Argument lists pass through a helper that builds an argv, and
 * the tests then look at the action, exit code, text and options of the result. Script texts go
 * straight to parseScript, which fills an error with a line and a message. Tables of cases are
 * walked with a trace for each row, so a failure tells which input caused it. The default folder
 * cases also depend on the process environment, which a scoped object changes and puts back.
 */
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/session.h"

namespace sf::cli {
namespace {

// Takes the list by value so that the program name can go in front as argv[0]. The pointers are
// gathered only after that insert, because an insert may move the strings. No null pointer ends
// this argv: the count is the only bound.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "springfling");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A row of arguments that must be refused. The expected text is matched as a substring, so a row
// can ask for the flag alone or for the wording after it too.
struct BadFlag {
  std::vector<std::string> args;
  const char* names;  // what the error line must name
};

// Beside values that are not numbers, the rows cover 1e400, which is too large for a double, and
// 1e3x1e3, whose halves are finite but not in the plain form a screen size needs. The --autoplay 3
// row has a sound value and fails for want of --headless. An empty --data-dir is tried both before
// and after the word store.
TEST(CommandLine, BadValuesAreOneLineNamingTheFlagWithExitCodeTwo) {
  const BadFlag cases[] = {
      // Not finite: a range check alone lets NaN through.
      {{"--headless", "--seconds", "nan"}, "--seconds"},
      {{"--headless", "--seconds", "-nan"}, "--seconds"},
      {{"--headless", "--seconds", "NaN"}, "--seconds"},
      {{"--headless", "--seconds", "inf"}, "--seconds"},
      {{"--headless", "--seconds", "1e400"}, "--seconds"},
      {{"--headless", "--seconds", "-1"}, "--seconds"},
      {{"--headless", "--fps", "nan"}, "--fps"},
      {{"--headless", "--fps", "inf"}, "--fps"},
      {{"--headless", "--autoplay", "nan"}, "--autoplay"},
      {{"--headless", "--seed", "nan"}, "--seed"},
      {{"--headless", "--seed", "inf"}, "--seed"},
      {{"--headless", "--screen", "nanxnan"}, "--screen"},
      {{"--headless", "--screen", "1e3x1e3"}, "--screen"},
      {{"--headless", "--now", "nan"}, "--now"},
      {{"--autoplay", "3"}, "--autoplay"},
      // An empty name would silently mean the default save, scene or none.
      {{"--headless", "--data-dir", ""}, "--data-dir: expected a folder"},
      {{"store", "--data-dir", "", "list"}, "--data-dir: expected a folder"},
      {{"--data-dir", "", "store", "list"}, "--data-dir: expected a folder"},
      {{"--headless", "--scene", ""}, "--scene: expected a file"},
      {{"--headless", "--script", ""}, "--script: expected a file"},
      {{"--headless", "--autoplay", "1", "--report", ""}, "--report: expected a file"},
      // The bot gives the input; a script beside it would be ignored.
      {{"--headless", "--autoplay", "1", "--script", "x.txt"}, "--script does not go with --autoplay"},
  };
  for (const BadFlag& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::Error);
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_THAT(line.text, ::testing::StartsWith("springfling: "));
    EXPECT_THAT(line.text, ::testing::HasSubstr(c.names));
    // Not even a trailing newline may be in the text.
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
  }
}

TEST(CommandLine, GoodValuesAreTaken) {
  const CommandLine line = parse({"--headless", "--seconds", "2.5", "--fps", "50", "--seed", "7", "--now",
                                  "2024-03-03 14:05:09", "--screen", "720x1280"});
  ASSERT_EQ(line.action, CommandLine::Action::Game) << line.text;
  EXPECT_DOUBLE_EQ(line.options.seconds, 2.5);
  EXPECT_TRUE(line.options.secondsGiven);
  EXPECT_EQ(line.options.fps, 50);
  EXPECT_EQ(line.options.seed, 7u);
  // Stops the test here if no time was read, since the next check dereferences it.
  ASSERT_TRUE(line.options.now);
  // formatMdy pads nothing: 14:05:09 comes back as 14:5:9.
  EXPECT_EQ(formatMdy(*line.options.now), "3/3/2024 14:5:9");
  EXPECT_EQ(line.options.screenWidth, 720);

  const CommandLine tool = parse({"store", "--data-dir", "/tmp/x", "set", "TotalMoney", "5"});
  ASSERT_EQ(tool.action, CommandLine::Action::Store);
  EXPECT_EQ(tool.storePath, "/tmp/x/settings.db");
  // The folder flag is taken out and the remaining words keep their order.
  EXPECT_EQ(tool.storeArgs, (std::vector<std::string>{"set", "TotalMoney", "5"}));
}

// Builds its own argv, because the parse helper puts in a bare program name and could not show
// that a path is cut down.
TEST(CommandLine, TheUsageLineNamesTheProgramNotThePathItWasStartedBy) {
  const char* argv[] = {"/usr/games/springfling", "--help"};
  const CommandLine line = parseCommandLine(2, argv);
  ASSERT_EQ(line.action, CommandLine::Action::Help);
  EXPECT_THAT(line.text, ::testing::HasSubstr("Usage: springfling [OPTIONS]"));
  EXPECT_THAT(line.text, ::testing::Not(::testing::HasSubstr("/usr/games")));
}

// Sets environment variables for the life of the object (null: unset).
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      // The old value is copied before setenv runs, since a later change may invalidate the
      // pointer from getenv. A variable that was set but empty is kept as an empty string, apart
      // from one that was unset.
      saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      if (value) ::setenv(name, value, 1);
      else ::unsetenv(name);
    }
  }
  // Restores in the order of saving, so a name may stand only once in the list: a second entry
  // would have saved the value set by the first.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  // A copy would restore the variables a second time when its own life ends.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct DefaultFolder {
  const char* xdgDataHome;  // null: unset
  const char* home;
  const char* folder;  // the data folder; empty: refused
};

TEST(CommandLine, TheDefaultDataFolderTakesOnlyAbsolutePathsAndIsRefusedWithoutOne) {
  const DefaultFolder cases[] = {
      {"/xdg", "/home/p", "/xdg/springfling"},
      {nullptr, "/home/p", "/home/p/.local/share/springfling"},
      {"", "/home/p", "/home/p/.local/share/springfling"},
      // The XDG rules: a relative path is ignored.
      {"rel/data", "/home/p", "/home/p/.local/share/springfling"},
      {"rel/data", nullptr, ""},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {nullptr, "relative-home", ""},
  };
  for (const DefaultFolder& c : cases) {
    // The fallback text also keeps a null pointer out of the string concatenation.
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    // Lives for one pass of the loop, so the variables are back as they were before the next row
    // sets its own.
    Environment env{{"XDG_DATA_HOME", c.xdgDataHome}, {"HOME", c.home}};
    EXPECT_EQ(defaultDataDir(), c.folder);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless"}, std::vector<std::string>{"store", "list"}}) {
      const CommandLine line = parse(args);
      if (*c.folder != '\0') {
        EXPECT_NE(line.action, CommandLine::Action::Error) << line.text;
        // A game line carries the folder in dataDir and a store line in storePath, so the joined
        // text lets one check serve both.
        EXPECT_THAT(line.options.dataDir + line.storePath, ::testing::StartsWith(c.folder));
      } else {
        EXPECT_EQ(line.action, CommandLine::Action::Error);
        EXPECT_EQ(line.exitCode, 2);
        EXPECT_THAT(line.text, ::testing::HasSubstr("give --data-dir DIR"));
      }
    }
    // A folder given is taken whatever the environment says.
    EXPECT_EQ(parse({"--headless", "--data-dir", "saves"}).options.dataDir, "saves");
  }
}

struct BadLine {
  const char* text;
  int line;
};

// The row with two script lines has a good first line and expects 2, which shows that the number
// is counted from one and is not fixed.
TEST(Script, NonFiniteAndOutOfRangeArgumentsAreRefusedWithTheirLine) {
  const BadLine cases[] = {
      {"nan tap", 1},
      {"inf tap", 1},
      {"-1 tap", 1},
      {"1e400 tap", 1},
      {"0 tap\n1 clock +nan", 2},
      {"1 clock -inf", 1},
      {"1 clock +1e400", 1},
      {"1 timescale nan", 1},
      {"1 timescale inf", 1},
      {"1 timescale -0.5", 1},
      {"1 clock \"\"", 1},
      {"1 key \"\"", 1},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.text);
    // Made anew for each row, so a line number left by an earlier row cannot pass for this one's.
    ScriptError error{0, ""};
    EXPECT_FALSE(parseScript(c.text, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_FALSE(error.message.empty());
  }
}

// Found by fuzzing: a word with a control character in it was quoted as it
// was, so the error broke the line (a carriage return) or reached the
// terminal (an escape sequence).
TEST(Script, ErrorsQuoteControlCharactersVisibly) {
  ScriptError error{0, ""};
  EXPECT_FALSE(parseScript("0 tap\n0.5 cli\rck Locked\n", &error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.message, "unknown command \"cli\\x0dck\"");
  EXPECT_FALSE(parseScript("1 clock \x1b[2J\n", &error));
  EXPECT_THAT(error.message, ::testing::HasSubstr("\"\\x1b[2J\""));

  const CommandLine line = parse({"--headless", "--now", "2024\r\n\x1b"});
  EXPECT_EQ(line.action, CommandLine::Action::Error);
  EXPECT_THAT(line.text, ::testing::HasSubstr("\"2024\\x0d\\x0a\\x1b\""));
}

// 1e300 is finite, so the parser takes it and the limit has to come from the clock.
TEST(Script, HugeFiniteClockMovesStopAtTheCalendarsEnds) {
  ScriptError error{0, ""};
  auto script = parseScript("1 clock +1e300\n2 clock -1e300\n", &error);
  ASSERT_TRUE(script) << error.message;
  ASSERT_EQ(script->size(), 2u);
  SessionClock clock(DateTime::fromFields(2024, 3, 3, 14, 5, 9));
  clock.moveMinutes(*(*script)[0].minutes);
  EXPECT_EQ(formatDefault(clock.now()), "9999-12-31 23:59:59");
  clock.moveMinutes(*(*script)[1].minutes);
  // The expected times fit a running total of moves that is limited only when read: +1e300 and the
  // first -1e300 cancel out, the second takes the clock to the low end, and the 60 minutes below
  // vanish beside so large a total.
  clock.moveMinutes(*(*script)[1].minutes);
  EXPECT_EQ(formatDefault(clock.now()), "0001-01-01 00:00:00");
  clock.moveMinutes(60.0);
  EXPECT_EQ(formatDefault(clock.now()), "0001-01-01 00:00:00");
}

}  // namespace
}  // namespace sf::cli
