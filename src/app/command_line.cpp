/*
 * Turns the arguments and a few environment variables into one CommandLine value: an action with
 * its text, a store command, or the options of a game session. CLI11 checks single values while it
 * parses; text that needs its own conversion (seed, moments, screen size) is converted afterwards,
 * and the rules between options come last, when the values they compare are settled. A bad
 * argument comes back as a result with the Error action, so the caller looks at the action before
 * it uses the options.
 */
#include "app/command_line.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/recorder.h"
#include "app/resources.h"
#include "app/version.h"
#include "engine/base/one_line.h"
#include "engine/store/settings_store.h"

namespace sf::cli {

// XDG_DATA_HOME wins over HOME: with XDG_DATA_HOME=/data the result is /data/springfling. An empty
// result means that neither variable holds an absolute path; parseCommandLine then demands
// --data-dir.
std::string defaultDataDir() {
  // Only an absolute path counts: a relative one would move with the
  // folder the game is started from (and the XDG rules say to ignore it).
  auto absolute = [](const char* v) { return v != nullptr && v[0] == '/'; };
  if (const char* x = std::getenv("XDG_DATA_HOME"); absolute(x)) return std::string(x) + "/springfling";
  if (const char* h = std::getenv("HOME"); absolute(h)) return std::string(h) + "/.local/share/springfling";
  return "";
}

std::string defaultScenePath() { return resourceDir() + "/assets/scenes/main.json"; }

// Only the exact value "1" counts; "true", "yes" or an empty value leave the mode off.
bool developerModeFromEnvironment() {
  const char* v = std::getenv("SPRINGFLING_DEV");
  return v && std::string_view(v) == "1";
}

namespace {

// Reads "540x960" into w = 540 and h = 960, both from 16 to 16384. The outputs may already be
// overwritten when it returns false, so use them only after true.
bool parseScreen(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    std::size_t a = 0, b = 0;
    w = std::stoi(s.substr(0, x), &a);
    h = std::stoi(s.substr(x + 1), &b);
    // stoi stops quietly at the first character it can't use, so the counts must cover each side
    // whole. For "540x960px", b is 3 but the text after the x has 5 characters, and the size is
    // refused.
    return a == x && b == s.size() - x - 1 && w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
  } catch (const std::exception&) {
    // stoi throws when a side is empty, has no digits or doesn't fit an int.
    return false;
  }
}

// A real number from `lo` to `hi`. NaN compares false with both ends, so the
// range alone would let it through: it and the infinities are refused here.
CLI::Validator finiteRange(double lo, double hi) {
  // CLI11 takes an empty string as "valid" and any other text as the error. The limits are
  // captured by value because the validator is called during the parse, long after this function
  // has returned.
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        double v = 0.0;
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < lo || v > hi)
          return fmt::format("expected a number from {} to {}, not \"{}\"", lo, hi, text);
        return {};
      },
      fmt::format("FINITE in [{} - {}]", lo, hi));
}

CommandLine error(const std::string& message) {
  CommandLine c;
  c.action = CommandLine::Action::Error;
  c.exitCode = 2;
  c.text = "springfling: " + oneLineText(message);
  return c;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  // Named here, so that the usage line says "springfling" however the program was started.
  CLI::App cli{"springfling: fling the pair as far as you can", "springfling"};
  cli.set_help_flag("-h,--help", "Show this help");
  CommandLine line;
  // The options below are bound by reference, so the parse writes straight into `line`; whatever
  // isn't given keeps the default from Options.
  Options& o = line.options;
  std::string dataDir, now, log = "text", screen, seedText;
  bool version = false;
  cli.add_flag("--version", version, "Print the version and end");
  cli.add_flag("--dev", o.developer,
               "Developer mode: on-screen log, screenshot keys P and O, push key T (also SPRINGFLING_DEV=1)");
  cli.add_flag("--headless", o.headless, "No window and no audio device; frames run on a fixed frame time");
  cli.add_flag("--render", o.render, "With --headless: draw every frame offscreen (captures work)");
  cli.add_flag("--fullscreen", o.fullscreen, "Window mode: start fullscreen");
  // The Option pointers are kept where it matters later whether the option was given at all, which
  // its value alone can't tell: a default looks the same as a typed value.
  CLI::Option* glOption =
      cli.add_option("--gl", o.gl, "The window's or --render's OpenGL: gl33 (3.3 core, the default) or gles3 (ES 3.0)")
          ->check(CLI::IsMember({"gl33", "gles3"}));
  CLI::Option* dataDirOption =
      cli.add_option("--data-dir", dataDir, "Folder of the settings store and the files the game writes");
  CLI::Option* sceneOption = cli.add_option("--scene", o.scene, "Scene file to load");
  CLI::Option* scriptOption = cli.add_option("--script", o.script, "Timed input for the headless driver");
  CLI::Option* recordOption =
      cli.add_option("--record", o.record, "Record the session (window, script or bot) into this file");
  CLI::Option* videoOption = cli.add_option(
      "--video", o.video,
      "With --replay --render: write its pictures, 30 a second, as DIR/frame-NNNNNN.png (scripts/replay_video.sh)");
  CLI::Option* replayOption = cli.add_option(
      "--replay", o.replay, "Play a recording back headless (--render draws it), from an empty data folder");
  cli.add_option("--fps", o.fps, "Frames per second of game time")->check(CLI::Range(1, 1000));
  CLI::Option* secondsOption =
      cli.add_option("--seconds", o.seconds, "Stop after this many seconds of game time (window mode: only when given)")
          ->check(finiteRange(0.0, 1.0e7));
  cli.add_option("--seed", seedText, "Seed of the random numbers");
  cli.add_option("--now", now, "Local wall-clock time at the start, \"YYYY-MM-DD HH:MM:SS\"");
  cli.add_option("--log", log, "Log lines on standard output: text or jsonl")
      ->check(CLI::IsMember({"text", "jsonl", "none"}));
  cli.add_option("--screen", screen, "Screen size WxH in pixels");
  cli.add_option(
      "--audio-out", o.audioOut,
      "Write the session's sound mix to this WAV file (16-bit stereo, 44.1 kHz; headless: on the frame clock)");
  cli.add_flag(
      "--audio-stems", o.audioStems,
      "With --headless --audio-out FILE: also FILE's music and effects apart (FILE.music.wav, FILE.effects.wav)");
  cli.add_option("--autoplay", o.autoplay, "Headless: play N whole runs with the auto-play bot")
      ->check(CLI::Range(0, 1000000));
  cli.add_option("--policy", o.policy, "Bot purchases: cheapest, spring, elastic, standby or none")
      ->check(CLI::IsMember({"cheapest", "spring", "elastic", "standby", "none"}));
  CLI::Option* reportOption = cli.add_option("--report", o.report, "Bot: write the run table as CSV");
  std::string batchStart;
  cli.add_option("--batch-start", batchStart,
                 "Bot: the moment \"YYYY-MM-DD HH:MM:SS\" from which the report's clock minutes count");

  CLI::App* storeCmd = cli.add_subcommand("store", "Read and edit the settings store");
  std::string storeDataDir;
  CLI::Option* storeDataDirOption = storeCmd->add_option("--data-dir", storeDataDir, "Folder of the settings store");
  storeCmd
      ->add_option("args", line.storeArgs, "list | get KEY | set KEY INTEGER | set-text KEY TEXT | delete KEY | clear")
      ->required();
  // After the first store argument everything counts as positional, so "store set KEY -5" takes -5
  // as the value and not as an option. It also means that the store's --data-dir has to stand
  // before "list", "get" and the rest.
  storeCmd->positionals_at_end();

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so this handler must stay first; otherwise --help would
    // end as an error with exit code 2.
    line.action = CommandLine::Action::Help;
    line.text = cli.help();
    return line;
  } catch (const CLI::ParseError& e) {
    return error(e.what());
  }

  // Answered before the folder checks, so --version still works when no data folder can be found.
  if (version) {
    // Where a player finds what to attach to a report.
    const std::string data = !dataDir.empty() ? dataDir : defaultDataDir();
    line.action = CommandLine::Action::Help;
    line.text =
        std::string("springfling ") + kVersion + "\n" + "recent window sessions (attach the newest to a report): " +
        (data.empty() ? std::string("none kept: no data folder (HOME is not set)") : keptSessionsDir(data)) + "\n";
    return line;
  }
  // An empty name would mean the default (the default save, the main scene,
  // no script) without a word.
  if ((dataDirOption->count() > 0 && dataDir.empty()) || (storeDataDirOption->count() > 0 && storeDataDir.empty()))
    return error("--data-dir: expected a folder, not an empty name");
  for (const CLI::Option* file : {sceneOption, scriptOption, reportOption, recordOption, replayOption, videoOption})
    if (file->count() > 0 && file->as<std::string>().empty())
      return error(file->get_name() + ": expected a file, not an empty name");
  // The folder given after "store" wins over the one before it: "--data-dir /a store --data-dir /b
  // list" reads /b.
  std::string folder = storeDataDirOption->count() > 0 ? storeDataDir : dataDir;
  if (folder.empty()) folder = defaultDataDir();
  if (folder.empty())
    return error(
        "no folder to save in: HOME is not set and XDG_DATA_HOME is not an absolute path; give --data-dir DIR");
  // Returns before the game options are converted and checked, so the rules below don't apply to a
  // store command.
  if (*storeCmd) {
    line.action = CommandLine::Action::Store;
    line.storePath = folder + "/" + kSettingsFileName;
    return line;
  }

  // Zero seconds is a valid value, so the count, not the number, tells whether a limit was asked
  // for.
  o.secondsGiven = secondsOption->count() > 0;
  // Either source turns the mode on; the environment can't turn off a given --dev.
  o.developer = o.developer || developerModeFromEnvironment();
  o.dataDir = folder;
  // Kept apart because o.dataDir is filled by now even when the folder is only the default.
  o.dataDirGiven = dataDirOption->count() > 0;
  if (o.scene.empty()) o.scene = defaultScenePath();
  // IsMember has already refused other words, so the last case can only be "text".
  o.log = log == "jsonl"  ? Options::LogFormat::Jsonl
          : log == "none" ? Options::LogFormat::None
                          : Options::LogFormat::Text;
  if (!seedText.empty()) {
    try {
      std::size_t used = 0;
      unsigned long long v = std::stoull(seedText, &used);
      // stoull accepts "12x" after two characters and turns "-5" into a huge positive number
      // without an error, so both are refused by hand.
      if (used != seedText.size() || seedText[0] == '-') throw std::invalid_argument("seed");
      o.seed = v;
    } catch (const std::exception&) {
      return error("--seed: expected a whole number, not \"" + seedText + "\"");
    }
  }
  if (!now.empty()) {
    o.now = parseIso(now);
    if (!o.now) return error("--now: expected \"YYYY-MM-DD HH:MM:SS\", not \"" + now + "\"");
  }
  if (!batchStart.empty()) {
    o.batchStart = parseIso(batchStart);
    if (!o.batchStart) return error("--batch-start: expected \"YYYY-MM-DD HH:MM:SS\", not \"" + batchStart + "\"");
  }
  if (!screen.empty()) {
    if (!parseScreen(screen, o.screenWidth, o.screenHeight))
      return error("--screen: expected WxH such as 1080x1920, not \"" + screen + "\"");
    o.screenGiven = true;
  }
  // A replay implies headless. This must come before the checks below, or "--replay FILE --render"
  // would be refused for lack of --headless.
  if (!o.replay.empty()) {
    if (!o.script.empty()) return error("--replay plays the recording's own input, not a --script");
    if (o.autoplay > 0) return error("--replay plays the recording's own input, not the --autoplay bot");
    if (!o.record.empty() && o.record == o.replay) return error("--record and --replay name the same file");
    o.headless = true;
  }
  if (!o.video.empty() && (o.replay.empty() || !o.render)) return error("--video goes with --replay and --render");
  if (o.render && !o.headless) return error("--render goes with --headless or --replay");
  // Tests the count because o.gl has a default: testing the value would refuse every plain
  // headless run.
  if (glOption->count() > 0 && o.headless && !o.render) return error("--gl goes with the window or --render");
  if (!o.script.empty() && !o.headless) return error("--script goes with --headless");
  // Zero runs means no bot, so "--autoplay 0" passes without --headless.
  if (o.autoplay > 0 && !o.headless) return error("--autoplay goes with --headless");
  if (o.autoplay > 0 && !o.audioOut.empty())
    return error("--audio-out goes with a window or a scripted run, not --autoplay");
  if (o.audioStems && (o.audioOut.empty() || !o.headless))
    return error("--audio-stems goes with --headless --audio-out FILE");
  if (o.autoplay > 0 && scriptOption->count() > 0)
    return error("--script does not go with --autoplay (the bot gives the input)");
  return line;
}

}  // namespace sf::cli
