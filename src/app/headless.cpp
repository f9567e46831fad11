#include "app/headless.h"

#include <cstdio>
#include <memory>

#include "app/dump.h"
#include "app/resources.h"
#include "app/session.h"
#include "engine/audio/recorder.h"
#include "engine/base/one_line.h"
#include "engine/core/ui.h"
#if SF_HAVE_FRONTEND
#include "engine/frontend/frontend.h"
#endif

namespace sf::cli {

namespace {

void report(const ScriptCommand& c, const std::string& what) {
  std::fprintf(stderr, "springfling: script line %d: %s\n", c.line, oneLineText(what).c_str());
}

// Queues one command into the next frame's input phase.
void queueCommand(Session& s, const ScriptCommand& c) {
  Engine& e = s.engine();
  using K = ScriptCommand::Kind;
  switch (c.kind) {
    case K::Tap: {
      Vec2 center{static_cast<float>(e.app().screenWidth) / 2, static_cast<float>(e.app().screenHeight) / 2};
      e.queueInput([&e, center] {
        e.input().pressPointer(center);
        e.input().releasePointer(center);
      });
      break;
    }
    case K::Key:
      e.queueInput([&e, key = c.key] { e.input().pressKey(key); });
      break;
    case K::Click:
      e.queueInput([&e, c] {
        GameObject* g = e.scene().find(c.name);
        Button* b = g ? g->getComponent<Button>() : nullptr;
        if (!g) return report(c, "click " + c.name + ": no active object named \"" + c.name + "\"");
        if (!b) return report(c, "click " + c.name + ": the object has no button");
        if (!b->interactable) return report(c, "click " + c.name + ": the button is not interactable");
        if (!b->enabled()) return report(c, "click " + c.name + ": the button is disabled");
        b->click();
      });
      break;
    case K::Pause:
      e.queuePause(c.flag);
      break;
    case K::Focus:
      e.queueFocus(c.flag);
      break;
    case K::Quit:
      e.queueQuit();
      break;
    case K::Dump:
      e.queueInput([&e, names = c.names] {
        std::string line = dumpLine(e, names);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      });
      break;
    case K::Clock:
      if (c.minutes) s.clock().moveMinutes(*c.minutes);
      else if (c.moment) s.clock().setNow(*c.moment);
      break;
    case K::Capture:
      // The frame drawn last, before this frame's input.
      e.queueInput([&e, c] {
        ScreenCapture* cap = e.screenCapture();
        std::string why;
        if (!cap || !cap->capture(c.name, &why))
          report(c, "capture " + c.name + ": " + (why.empty() ? "no picture" : why));
      });
      break;
    case K::TimeScale:
      e.time().timeScale = c.timeScale;
      break;
  }
}

}  // namespace

int runHeadless(const Options& options, const std::vector<ScriptCommand>& script) {
  try {
    Session session(options);
    Engine& e = session.engine();
#if SF_HAVE_FRONTEND
    // Drawn offscreen every frame, so that captures work without a display.
    frontend::Frontend fe;
    if (options.render) {
      frontend::WindowOptions w;
      w.offscreen = true;
      w.audio = false;
      w.vsync = false;
      w.width = options.screenWidth;
      w.height = options.screenHeight;
      w.fontPath = bundledFontPath();
      frontend::parseGlApi(options.gl, w.gl);
      std::string why;
      if (!fe.init(w, e, &why)) throw SessionError{1, "--render: " + why};
    }
#else
    if (options.render) throw SessionError{1, "--render: this build has no front end"};
#endif
    // The mix rendered on the frame clock, with no sound device.
    std::unique_ptr<SoftMixer> mixer;
    std::unique_ptr<MixRecorder> recorder;
    if (!options.audioOut.empty()) {
      mixer = std::make_unique<SoftMixer>();
      recorder = std::make_unique<MixRecorder>(*mixer);
      std::string why;
      if (!recorder->open(options.audioOut, options.audioStems, &why)) throw SessionError{1, "--audio-out: " + why};
      mixer->preloadAll();
      setAudioOutput(mixer.get());
      startPlayingSources(e.scene(), *mixer);
      e.addSystem(recorder.get());
    }
    // The mixer leaves the engine before it goes, whichever way the run ends.
    struct Uninstall {
      Engine& engine;
      MixRecorder* recorder;
      ~Uninstall() {
        if (!recorder) return;
        setAudioOutput(nullptr);
        engine.removeSystem(recorder);
      }
    } uninstall{e, recorder.get()};
    // Finishes the recording; a file that could not be written fails the run.
    auto finish = [&](int code) {
      if (!recorder) return code;
      std::string why;
      if (!recorder->close(&why)) {
        std::fprintf(stderr, "springfling: --audio-out: %s\n", why.c_str());
        return code != 0 ? code : 1;
      }
      return code;
    };
    std::size_t next = 0;
    // Frame k ends at unscaled time k / fps; counting frames avoids drift.
    for (std::uint64_t k = 1;; ++k) {
      const double frameTime = static_cast<double>(k) / static_cast<double>(options.fps);
      if (frameTime > options.seconds + 1e-9) break;
      while (next < script.size() && script[next].seconds <= frameTime + 1e-9) queueCommand(session, script[next++]);
      session.frame();
      std::fflush(stdout);
      if (e.quitRequested()) {
        e.scene().flushDestroyed();
        return finish(session.saveOrReport());
      }
    }
    return finish(session.quit());
  } catch (const SessionError& err) {
    std::fprintf(stderr, "springfling: %s\n", err.message.c_str());
    return err.exitCode;
  }
}

}  // namespace sf::cli
