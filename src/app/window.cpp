#include "app/window.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include <unistd.h>

#include "app/headless.h"
#include "app/resources.h"
#include "app/session.h"
#if SF_HAVE_FRONTEND
#include "engine/frontend/frontend.h"
#endif

namespace sf::cli {

int runWindow(const Options& options, const std::vector<ScriptCommand>& script) {
#if SF_HAVE_FRONTEND
  (void)script;
  std::string why;
  if (!frontend::displayAvailable(&why)) {
    std::fprintf(stderr, "springfling: there is no display to open a window on (%s); --headless plays without one\n",
                 why.c_str());
    return 1;
  }
  Options o = options;
  if (!o.seed) o.seed = std::random_device{}();  // a new course every session
  if (!o.screenGiven) {
    o.screenWidth = 540;
    o.screenHeight = 960;
  }
  try {
    // The window keeps its recent sessions (DATA/sessions).
    Session session(o, SessionKind::Window, true);
    // The game's clock goes with game time, and with the machine's where the
    // two part (the time away while minimised, long hitches): so a replay
    // reads the same clock. A clock set by --now goes with game time alone.
    if (!o.now) session.recorder().followWallClock(&session.clock());
    frontend::WindowOptions w;
    w.width = o.screenWidth;
    w.height = o.screenHeight;
    w.fullscreen = o.fullscreen;
    w.fontPath = bundledFontPath();
    w.iconPath = iconPath();
    w.audioOut = o.audioOut;
    frontend::parseGlApi(o.gl, w.gl);
    // --seconds 0 in a window ends after the first frame rather than never.
    if (o.secondsGiven) w.seconds = std::max(o.seconds, 1e-6);
    // The window delivers the quit notification itself; then the store is saved.
    const int code = frontend::runWindow(w, session.engine());
    const int saved = session.saveOrReport();
    const int recorded = session.finishRecording(false);
    return code != 0 ? code : saved != 0 ? saved : recorded;
  } catch (const SessionError& err) {
    std::fprintf(stderr, "springfling: %s\n", err.message.c_str());
    // Started from a desktop launcher, nobody reads standard error: the
    // player is told in a box (a second game on the same save, a damaged
    // store). From a terminal the line above is enough.
    std::string noBox;
    if (!isatty(STDERR_FILENO) && !frontend::showErrorBox(err.message, &noBox))
      std::fprintf(stderr, "springfling: no error box could be shown (%s)\n", noBox.c_str());
    return err.exitCode;
  }
#else
  std::fprintf(stderr, "springfling: this build has no window front end; running headless\n");
  Options o = options;
  o.headless = true;
  return runHeadless(o, script);
#endif
}

}  // namespace sf::cli
