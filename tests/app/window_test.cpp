// Plays the game in a real window on a virtual X display: the mouse reaches
// the game through the window system (xdotool), and the log on standard
// output shows the run that followed. Skipped where xvfb-run or xdotool is
// not installed (scripts/install-deps.sh --window-tests installs them).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "engine/core/ui.h"
#include "engine/frontend/ui_layout.h"
#include "run_exe.h"

namespace {

using namespace sf::test;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
const char* const kNow = "2024-03-03 14:05:09";

bool installed(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

sf::cli::Options sessionOptions(const std::string& scene, const std::string& dataDir) {
  sf::cli::Options o;
  o.headless = true;
  o.scene = scene;
  o.dataDir = dataDir;
  o.seed = 3;
  o.now = sf::parseIso(kNow);
  o.log = sf::cli::Options::LogFormat::None;
  o.screenWidth = kWidth;
  o.screenHeight = kHeight;
  return o;
}

// A place to press on the window, in pixels from its top-left.
struct Point {
  int x = kWidth / 2, y = kHeight / 2;
};

// The layout of a 540x960 window.
sf::frontend::UiLayout layoutOf(sf::cli::Session& session) {
  return sf::frontend::layoutUi(session.engine().scene(), kWidth, kHeight);
}

// Where the named button stands on the window, when the window's hit test
// finds it at its centre (nothing covers it).
std::optional<Point> buttonCentre(sf::cli::Session& session, const std::string& name) {
  sf::frontend::UiLayout layout = layoutOf(session);
  for (const sf::frontend::CanvasLayout& c : layout.canvases)
    for (const sf::frontend::UiNode& n : c.nodes) {
      if (n.object->name() != name || !n.object->getComponent<sf::Button>()) continue;
      sf::Vec2 u = n.toCanvas.apply({n.rectMin.x + n.rectSize.x / 2, n.rectMin.y + n.rectSize.y / 2});
      Point p{static_cast<int>(u.x * c.pixelsPerUnit), static_cast<int>(kHeight - u.y * c.pixelsPerUnit)};
      sf::Button* hit =
          sf::frontend::hitTestButton(layout, {static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f});
      if (hit == n.object->getComponent<sf::Button>()) return p;
      return std::nullopt;
    }
  return std::nullopt;
}

// Clicks a button in the probe session as the window would, and lets the
// screens settle.
void clickIn(sf::cli::Session& session, Point p) {
  sf::Button* b =
      sf::frontend::hitTestButton(layoutOf(session), {static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f});
  ASSERT_NE(b, nullptr);
  session.engine().queueClick(sf::Ref<sf::Component>(b));
  for (int i = 0; i < 90; ++i) session.frame();
}

// The game's log messages with their game time.
struct LogLine {
  double time;
  std::string message;
};

std::vector<LogLine> logLines(const std::string& jsonl) {
  std::vector<LogLine> out;
  std::istringstream in(jsonl);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("message"))
      out.push_back({j["time"].get<double>(), j["message"].get<std::string>()});
  }
  return out;
}

// Runs a play script on a virtual X display of its own. `-a` takes the first
// free display number from `first` on; the window tests start from numbers
// far apart, so that two of them started together by ctest never pick the
// same display (`-a` alone can, and then one test's xdotool reaches the other
// test's window).
std::string xvfbRun(int first, const std::string& script) {
  return "xvfb-run -a -n " + std::to_string(first) + " -s '-screen 0 1280x1400x24' bash '" + script + "' 2>&1";
}

// The start of a play script: a real X window, a silent sound device, the
// game started in the background with `args` (its log to `out`, its errors to
// `err`), and $wid its window once it shows. Under the sanitizers, the leak
// check is off for the game's process only: the window system's libraries
// (D-Bus, the GL driver unloaded at exit) keep memory that it cannot name;
// the game's own memory is checked by the in-process tests. `before` runs
// first; `cleanup` is killed with the game when no window shows.
const char* const kWindowEnvironment =
    "unset SDL_VIDEODRIVER\n"
    "export SDL_AUDIODRIVER=dummy\n"
    "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n";

void startGame(std::ostream& s, const std::string& args, const std::string& out, const std::string& err,
               const std::string& before = "", const std::string& cleanup = "") {
  s << kWindowEnvironment << before << kExeCommand << " " << args << " >'" << out << "' 2>'" << err << "' &\n"
    << "pid=$!\n"
       "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^springfling$' | head -n 1)\n"
       "if [ -z \"$wid\" ]; then kill $pid "
    << cleanup << "; wait $pid; echo 'no springfling window' >&2; exit 3; fi\n";
}

TEST(RunWindow, ClickAndPressThroughTheWindowSystemPlayTheLaunch) {
  if (!installed("xvfb-run") || !installed("xdotool"))
    GTEST_SKIP() << "xvfb-run or xdotool is not installed (scripts/install-deps.sh --window-tests)";

  // The shipped main scene: the upgrade panel's close button brings up the
  // timing meter, whose press launches two seconds later. Until it loads, the
  // run fixture, whose launch button launches at once.
  std::string scene = sf::cli::defaultScenePath();
  std::string click = "UpgradeCloseButton";
  bool mainScene = true;
  TempDir probeData;
  std::unique_ptr<sf::cli::Session> probe;
  try {
    probe = std::make_unique<sf::cli::Session>(sessionOptions(scene, probeData.str()));
  } catch (const sf::cli::SessionError&) {
    mainScene = false;
  }
  if (!mainScene) {
    scene = std::string(SF_SOURCE_DIR) + "/tests/game/run/scenes/flight.json";
    click = "LaunchButton";
    probe = std::make_unique<sf::cli::Session>(sessionOptions(scene, probeData.str()));
  }
  // Where to click, found on the same scene in the same state as the
  // window's: the offline reward's panel, when it pops in, is claimed first.
  for (int i = 0; i < 90; ++i) probe->frame();  // panels have come in
  std::vector<Point> clicks;
  if (mainScene) {
    if (auto claim = buttonCentre(*probe, "ClaimButton")) {
      clicks.push_back(*claim);
      clickIn(*probe, *claim);
    }
  }
  auto button = buttonCentre(*probe, click);
  ASSERT_TRUE(button) << click << " is not on the screen, or something covers it";
  clicks.push_back(*button);
  probe.reset();
  if (HasFailure()) return;
  Point press{kWidth / 2, kHeight * 2 / 5};

  TempDir scratch;
  const std::string out = scratch.str() + "/out.jsonl";
  const std::string err = scratch.str() + "/err.txt";
  const std::string script = scratch.str() + "/play.sh";
  {
    std::ofstream s(script);
    startGame(s,
              "--scene '" + scene + "' --data-dir '" + scratch.str() + "/data' --log jsonl --seed 3 --now '" + kNow +
                  "' --screen " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --seconds 12",
              out, err);
    s << "sleep 1.5\n";
    for (const Point& p : clicks)
      s << "xdotool mousemove --window \"$wid\" " << p.x << " " << p.y << " click 1\n"
        << "sleep 1.5\n";
    s << "xdotool mousemove --window \"$wid\" " << press.x << " " << press.y << " mousedown 1 sleep 0.1 mouseup 1\n"
      << "wait $pid\n";
  }
  std::string cmd = xvfbRun(150, script);
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  // The window closed by itself after its twelve seconds, with a normal exit.
  ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(err);

  std::vector<LogLine> lines = logLines(readFile(out));
  std::vector<std::string> messages;
  messages.reserve(lines.size());
  for (const LogLine& l : lines) messages.push_back(l.message);
  auto launch = std::find_if(lines.begin(), lines.end(),
                             [](const LogLine& l) { return l.message.rfind("初始Y轴飞行速度：", 0) == 0; });
  ASSERT_NE(launch, lines.end()) << "no launch in the log:\n" << ::testing::PrintToString(messages);
  // Nothing launches by itself: the launch follows the mouse's input (on the
  // main scene after the meter's two-second wind-up), within the twelve seconds.
  EXPECT_GT(launch->time, mainScene ? 2.0 : 0.0);
  EXPECT_LT(launch->time, 12.0);
  // On the main scene the meter launches once, whatever else was pressed.
  if (mainScene) {
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogLine& l) { return l.message.rfind("初始Y轴飞行速度：", 0) == 0; }),
              1);
  }
}

// A window session played with the mouse and the keyboard, recorded, then
// replayed headless: the same log and the same store, and the window kept
// the same recording among its recent sessions.
TEST(RunWindow, ARecordedWindowSessionReplaysHeadlessToTheSameLogAndStore) {
  if (!installed("xvfb-run") || !installed("xdotool"))
    GTEST_SKIP() << "xvfb-run or xdotool is not installed (scripts/install-deps.sh --window-tests)";
  const std::string scene = sf::cli::defaultScenePath();
  TempDir probeData;
  auto probe = std::make_unique<sf::cli::Session>(sessionOptions(scene, probeData.str()));
  for (int i = 0; i < 90; ++i) probe->frame();
  auto close = buttonCentre(*probe, "UpgradeCloseButton");
  ASSERT_TRUE(close) << "UpgradeCloseButton is not on the screen, or something covers it";
  probe.reset();

  TempDir scratch;
  const std::string data = scratch.str() + "/data";
  const std::string recording = scratch.str() + "/window.sfrec";
  const std::string out = scratch.str() + "/out.jsonl";
  const std::string err = scratch.str() + "/err.txt";
  const std::string script = scratch.str() + "/play.sh";
  {
    std::ofstream s(script);
    // The machine's clock (no --now): the recording keeps where it started.
    startGame(s,
              "--data-dir '" + data + "' --log jsonl --screen " + std::to_string(kWidth) + "x" +
                  std::to_string(kHeight) + " --seconds 10 --record '" + recording + "'",
              out, err);
    s << "sleep 1.5\n"
      << "xdotool mousemove --window \"$wid\" " << close->x << " " << close->y << " click 1\n"
      << "sleep 1\n"
      << "xdotool mousemove --window \"$wid\" " << kWidth / 2 << " " << kHeight * 2 / 5
      << " mousedown 1 sleep 0.1 mouseup 1\n"
      << "sleep 3\n"
      << "xdotool mousemove --window \"$wid\" " << kWidth / 2 << " " << kHeight / 2 << " click 1\n"
      << "wait $pid\n";
  }
  std::string cmd = xvfbRun(350, script);
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(err);
  const std::string log = readFile(out);
  // The mouse launched the pair.
  ASSERT_THAT(log, ::testing::HasSubstr("初始Y轴飞行速度：")) << log;

  const std::string replayData = scratch.str() + "/replay";
  Result replay = run("--replay '" + recording + "' --log jsonl --data-dir '" + replayData + "'");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, log);
  const std::string store = run("store --data-dir '" + data + "' list").out;
  EXPECT_THAT(store, ::testing::HasSubstr("\"EndTime\""));
  EXPECT_EQ(run("store --data-dir '" + replayData + "' list").out, store);

  // The window kept the session: the same bytes, in DATA/sessions.
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/sessions")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_THAT(kept[0].filename().string(), ::testing::MatchesRegex("window-[0-9-]+\\.sfrec"));
  EXPECT_EQ(readFile(kept[0].string()), readFile(recording));
}

// Reads "KEY VALUE" lines.
std::map<std::string, std::string> readReport(const std::string& path) {
  std::map<std::string, std::string> out;
  std::istringstream in(readFile(path));
  for (std::string k, v; in >> k >> v;) out[k] = v;
  return out;
}

// A window game started on a save another game holds (as from a desktop
// launcher: standard error goes to a file) says why in the window system's
// error box as well as on standard error, and ends with exit code 1 once the
// box is closed.
TEST(RunWindow, ARefusedWindowSaysWhyInABox) {
  if (!installed("xvfb-run") || !installed("xdotool") || !installed("xwininfo"))
    GTEST_SKIP() << "xvfb-run, xdotool or xwininfo is not installed (scripts/install-deps.sh --window-tests)";
  TempDir scratch;
  const std::string data = scratch.str() + "/data";
  const std::string err = scratch.str() + "/err.txt";
  const std::string report = scratch.str() + "/report.txt";
  const std::string script = scratch.str() + "/play.sh";
  {
    std::ofstream s(script);
    s << kWindowEnvironment << "r='" << report << "'\n"
      << kExeCommand << " --headless --log none --data-dir '" << data << "' --seconds 10000000 &\n"
      << "holder=$!\n"
         "for i in $(seq 600); do [ \"$(cat '"
      << data
      << "/springfling.lock' 2>/dev/null)\" = \"$holder game\" ] && break; "
         "sleep 0.1; done\n"
         "echo \"holder $holder\" >>\"$r\"\n"
      << kExeCommand << " --data-dir '" << data << "' 2>'" << err << "' &\n"
      << "pid=$!\n"
         "box() { xwininfo -root -children | awk '/\"springfling\"/ {print $1; exit}'; }\n"
         "for i in $(seq 300); do id=$(box); [ -n \"$id\" ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
         "echo \"box ${id:-none}\" >>\"$r\"\n"
         "if [ -n \"$id\" ]; then xdotool windowfocus \"$id\"; xdotool key --window \"$id\" Return; fi\n"
         "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
         "kill $pid 2>/dev/null\n"
         "wait $pid; echo \"exit $?\" >>\"$r\"\n"
         "kill $holder; wait $holder\n";
  }
  std::string cmd = xvfbRun(450, script);
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  std::map<std::string, std::string> r = readReport(report);
  ASSERT_FALSE(r["holder"].empty()) << readFile(err);
  EXPECT_NE(r["box"], "none") << "no error box showed; standard error: " << readFile(err);
  EXPECT_EQ(r["exit"], "1") << "the game did not end once the box was closed: " << readFile(err);
  EXPECT_THAT(readFile(err),
              ::testing::HasSubstr("the data folder " + data + " is in use by the game (process " + r["holder"] + ")"));
}

// The desktop's side of the window under a window manager: minimising pauses
// the game (no frames, next to no CPU) and restoring goes on, F11 and
// Alt+Enter toggle fullscreen, Esc quits the normal way with the store saved.
TEST(RunWindow, MinimiseRestoreFullscreenAndEscBehaveAsOnADesktop) {
  if (!installed("xvfb-run") || !installed("xdotool") || !installed("openbox"))
    GTEST_SKIP() << "xvfb-run, xdotool or openbox is not installed (scripts/install-deps.sh --window-tests)";
  TempDir scratch;
  const std::string data = scratch.str() + "/data";
  const std::string out = scratch.str() + "/out.jsonl";
  const std::string err = scratch.str() + "/err.txt";
  const std::string report = scratch.str() + "/report.txt";
  const std::string script = scratch.str() + "/play.sh";
  {
    std::ofstream s(script);
    // A window manager, which minimises and makes windows fullscreen.
    startGame(s,
              "--scene '" + sf::cli::defaultScenePath() + "' --data-dir '" + data + "' --log jsonl --seed 3 --screen " +
                  std::to_string(kWidth) + "x" + std::to_string(kHeight),
              out, err, "r='" + report + "'\nopenbox >/dev/null 2>&1 & wm=$!\nsleep 1\n", "$wm");
    s << "ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }\n"
         "size() { eval $(xdotool getwindowgeometry --shell $wid); echo \"$1 ${WIDTH}x${HEIGHT}\" >>\"$r\"; }\n"
         "sleep 2\n"
         "xdotool windowminimize --sync $wid\n"
         "sleep 2\n"  // a slow frame (sanitizers, a busy machine) ends first
         "t0=$(ticks); sleep 4; t1=$(ticks)\n"
         "echo \"minimisedTicks $((t1 - t0))\" >>\"$r\"\n"
         "echo \"ticksPerSecond $(getconf CLK_TCK)\" >>\"$r\"\n"
         "xdotool windowactivate --sync $wid 2>/dev/null\n"
         "sleep 2\n"
         "size windowed\n"
         "xdotool key F11; sleep 1; size f11\n"
         "xdotool key F11; sleep 1; size f11Again\n"
         "xdotool key alt+Return; sleep 1; size altEnter\n"
         "xdotool key alt+Return; sleep 1; size altEnterAgain\n"
         "xdotool key Escape\n"
         "wait $pid; echo \"exit $?\" >>\"$r\"\n"
         "kill $wm 2>/dev/null\n";
  }
  std::string cmd = xvfbRun(250, script);
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(err);
  std::map<std::string, std::string> r = readReport(report);
  // Esc ends the game with a normal exit.
  ASSERT_EQ(r["exit"], "0") << readFile(err);

  std::vector<LogLine> lines = logLines(readFile(out));
  std::vector<std::string> messages;
  messages.reserve(lines.size());
  for (const LogLine& l : lines) messages.push_back(l.message);
  auto at = [&](const std::string& prefix, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].message.rfind(prefix, 0) == 0) return i;
    return lines.size();
  };
  // Minimised: the pause notification went to the game (the time away is
  // stamped and the store saved); restored: the focus notification came back.
  const std::size_t away = at("切换到后台True");
  ASSERT_LT(away, lines.size()) << ::testing::PrintToString(messages);
  const std::size_t back = at("切换到前台True", away);
  ASSERT_LT(back, lines.size()) << ::testing::PrintToString(messages);
  EXPECT_EQ(at("程序结束时间为", away), away + 1);
  // No frame ran while minimised: six seconds went by on the wall, not in the game.
  EXPECT_LT(lines[back].time - lines[away].time, 0.5);
  // Next to no CPU while minimised: at most 2 % of a core.
  const double seconds = 4.0;
  const double cpu = std::stod(r["minimisedTicks"]) / std::stod(r["ticksPerSecond"]) / seconds;
  EXPECT_LE(cpu, 0.02) << r["minimisedTicks"] << " ticks in " << seconds << " s";
  // The game went on after the restore, until Esc quit it the normal way.
  const std::size_t quit = at("退出程序", back);
  ASSERT_LT(quit, lines.size()) << ::testing::PrintToString(messages);
  EXPECT_GT(lines[quit].time - lines[back].time, 0.5);
  // Fullscreen covers the whole display; the second press brings the window back.
  const std::string windowed = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  EXPECT_EQ(r["windowed"], windowed);
  EXPECT_EQ(r["f11"], "1280x1400");
  EXPECT_EQ(r["f11Again"], windowed);
  EXPECT_EQ(r["altEnter"], "1280x1400");
  EXPECT_EQ(r["altEnterAgain"], windowed);
  // The store was saved at quit: the moment of leaving is in it.
  std::string stamped;
  for (std::size_t i = back; i < lines.size(); ++i)
    if (lines[i].message.rfind("程序结束时间为", 0) == 0)
      stamped = lines[i].message.substr(std::string("程序结束时间为").size());
  ASSERT_FALSE(stamped.empty());
  EXPECT_EQ(run("store --data-dir '" + data + "' get EndTime").out, stamped + "\n");

  // The session kept its recording: the time away is in it as a move of the
  // clock, the fullscreen toggles as new screen sizes, so the replay logs
  // the same and leaves the same store.
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/sessions")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  Result replay = run("--replay '" + kept[0].string() + "' --log jsonl --data-dir '" + scratch.str() + "/replay'");
  EXPECT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, readFile(out));
  EXPECT_EQ(run("store --data-dir '" + scratch.str() + "/replay' list").out,
            run("store --data-dir '" + data + "' list").out);
}

}  // namespace
