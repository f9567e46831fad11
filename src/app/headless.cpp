/*
 * Runs a game session with no window, either from a script's timed commands or from an earlier
 * recording. Both ways build a Session, hand it inputs around and inside its frames, step it frame
 * by frame, then save the store and finish the session's own recording. Script commands mostly go
 * through the engine's input queue, while recorded events are applied directly at the moment they
 * were recorded. Dump lines go to standard output and messages to standard error. A SessionError
 * thrown on the way ends the run with its message and exit code.
 */
#include "app/headless.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/dump.h"
#include "app/resources.h"
#include "app/recording.h"
#include "app/session.h"
#include "app/version.h"
#include "engine/audio/recorder.h"
#include "engine/base/input_file.h"
#include "engine/base/one_line.h"
#include "engine/core/ui.h"
#if SF_HAVE_FRONTEND
#include "engine/frontend/frontend.h"
#endif

namespace sf::cli {

namespace {

// Only prints: a command that fails neither stops the run nor changes its exit code.
void report(const ScriptCommand& c, const std::string& what) {
  std::fprintf(stderr, "springfling: script line %d: %s\n", c.line, oneLineText(what).c_str());
}

// Queues one command into the next frame's input phase.
void queueCommand(Session& s, const ScriptCommand& c) {
  Engine& e = s.engine();
  using K = ScriptCommand::Kind;
  // Most kinds only queue work for the coming frame. Clock and TimeScale act at once, before that
  // frame starts, and tell the recorder themselves because the engine does not report them.
  switch (c.kind) {
    case K::Tap: {
      // The middle of the screen as it is when the command is queued: 1080 x 1920 gives (540,
      // 960).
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
      // The object is looked up when the input runs, not when it is queued, so the click meets the
      // scene as the inputs before it left it. The command is captured by value.
      e.queueInput([&e, c] {
        GameObject* g = e.scene().find(c.name);
        Button* b = g ? g->getComponent<Button>() : nullptr;
        // The object is tested before the button, since a missing object also leaves b null and
        // would be reported as having no button.
        if (!g) return report(c, "click " + c.name + ": no active object named \"" + c.name + "\"");
        if (!b) return report(c, "click " + c.name + ": the object has no button");
        if (!b->interactable) return report(c, "click " + c.name + ": the button is not interactable");
        if (!b->enabled()) return report(c, "click " + c.name + ": the button is disabled");
        e.deliverClick(*b);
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
      e.queueInput([&s, &e, names = c.names] {
        // Recorded as an event, so that a replay prints its dump at the same point among the
        // inputs.
        s.recorder().dumped(names);
        std::string line = dumpLine(e, names);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      });
      break;
    case K::Clock:
      // Minutes win when both are set; with neither, the command does nothing.
      if (c.minutes) {
        s.clock().moveMinutes(*c.minutes);
        s.recorder().clockMoved(*c.minutes);
      } else if (c.moment) {
        s.clock().setNow(*c.moment);
        s.recorder().clockSet(*c.moment);
      }
      break;
    case K::Capture:
      // The frame drawn last, before this frame's input.
      e.queueInput([&e, c] {
        ScreenCapture* cap = e.screenCapture();
        std::string why;
        // With no capture available, why stays empty and the report falls back to "no picture".
        if (!cap || !cap->capture(c.name, &why))
          report(c, "capture " + c.name + ": " + (why.empty() ? "no picture" : why));
      });
      break;
    case K::TimeScale:
      e.time().timeScale = c.timeScale;
      s.recorder().timeScaleSet(c.timeScale);
      break;
  }
}

#if SF_HAVE_FRONTEND
// Draws every frame offscreen, so that captures work without a display.
void startOffscreen(frontend::Frontend& fe, const Options& options, Engine& e) {
  frontend::WindowOptions w;
  w.offscreen = true;
  w.audio = false;
  w.vsync = false;
  w.width = options.screenWidth;
  w.height = options.screenHeight;
  w.fontPath = bundledFontPath();
  frontend::parseGlApi(options.gl, w.gl);
  std::string why;
  // Thrown rather than returned, so the caller's catch turns it into the message and exit code 1.
  if (!fe.init(w, e, &why)) throw SessionError{1, "--render: " + why};
}
#endif

}  // namespace

// Plays frames until the time limit or until the game asks to quit. Both ways end by saving,
// finishing the recording and closing the audio file, in that order, and the first failure decides
// the exit code.
int runHeadless(const Options& options, const std::vector<ScriptCommand>& script) {
  try {
    Session session(options);
    Engine& e = session.engine();
#if SF_HAVE_FRONTEND
    // Declared after the session, so it is destroyed first, while the engine it was started with
    // still exists.
    frontend::Frontend fe;
    if (options.render) startOffscreen(fe, options, e);
#else
    if (options.render) throw SessionError{1, "--render: this build has no front end"};
#endif
    // The mix rendered on the frame clock, with no sound device.
    std::unique_ptr<SoftMixer> mixer;
    // Holds on to the mixer it is built from, so it is declared after it and destroyed before it.
    std::unique_ptr<MixRecorder> recorder;
    if (!options.audioOut.empty()) {
      mixer = std::make_unique<SoftMixer>();
      recorder = std::make_unique<MixRecorder>(*mixer);
      std::string why;
      // The output file is opened before the mixer is installed: a failure here throws while the
      // engine's audio is still untouched, with nothing to undo.
      if (!recorder->open(options.audioOut, options.audioStems, &why)) throw SessionError{1, "--audio-out: " + why};
      mixer->preloadAll();
      setAudioOutput(mixer.get());
      startPlayingSources(e.scene(), *mixer);
      e.addSystem(recorder.get());
    }
    // The mixer leaves the engine before it goes, whichever way the run ends.
    struct Uninstall {
      // Declared after mixer and recorder, so this destructor runs before either is freed, on a
      // return as well as on an exception. Without --audio-out the pointer is null and it does
      // nothing.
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
      // The run's own code wins over a failed close: 2 stays 2, and only 0 becomes 1.
      if (!recorder) return code;
      std::string why;
      if (!recorder->close(&why)) {
        std::fprintf(stderr, "springfling: --audio-out: %s\n", why.c_str());
        return code != 0 ? code : 1;
      }
      return code;
    };
    // Index of the first command not yet queued. The loop below stops at the first one that is not
    // due, so the script has to be in order of time.
    std::size_t next = 0;
    // Frame k ends at unscaled time k / fps; counting frames avoids drift.
    for (std::uint64_t k = 1;; ++k) {
      // At 60 frames a second and a limit of 600 s, frame 36000 ends at exactly 600 and is played,
      // and frame 36001 ends the loop. The 1e-9 keeps rounding from dropping a frame or command
      // that falls right on the limit. A command at 0.5 s goes into frame 30, one at 0 into frame
      // 1; those later than the last frame are not run.
      const double frameTime = static_cast<double>(k) / static_cast<double>(options.fps);
      if (frameTime > options.seconds + 1e-9) break;
      while (next < script.size() && script[next].seconds <= frameTime + 1e-9) queueCommand(session, script[next++]);
      session.frame();
      std::fflush(stdout);
      // The quit came from within the frame, so session.quit() is not called here, and
      // finishRecording(false) notes that no quit notification followed the last frame.
      if (e.quitRequested()) {
        e.scene().flushDestroyed();
        const int saved = session.saveOrReport();
        const int recorded = session.finishRecording(false);
        return finish(saved != 0 ? saved : recorded);
      }
    }
    // Time ran out with no quit requested: the session is quit now, after the last frame, and the
    // recording says so with true, which makes a replay do the same.
    const int saved = session.quit();
    const int recorded = session.finishRecording(true);
    return finish(saved != 0 ? saved : recorded);
  } catch (const SessionError& err) {
    std::fprintf(stderr, "springfling: %s\n", err.message.c_str());
    return err.exitCode;
  }
}

// ------------------------------------------------------------------ replay

namespace {

// Plays a recording's frames and inputs on its session.
class Replayer {
 public:
  // Session and recording are kept by reference and must outlive the replayer; the file name
  // serves only the messages.
  Replayer(Session& session, const Recording& r, std::string file) : s_(session), r_(r), file_(std::move(file)) {}

  // Called after every frame.
  std::function<void()> afterFrame;

  // Every frame with its inputs, then the inputs after the last frame.
  void play() {
    // One record stands for count equal frames. Its events between frames come before the first of
    // them, its in-frame events inside the last, because the recorder closes a run as soon as an
    // input arrives. With a count of 5, a clock move is applied before frame 1 and a tap inside
    // frame 5; with a count of 1, both belong to the same frame.
    for (const RecordedFrame& f : r_.frames) {
      for (std::uint32_t i = 0; i < f.count; ++i) {
        if (i == 0) applyAll(f, false);
        if (i + 1 == f.count) queueInFrame(f);
        switch (f.kind) {
          case RecordedFrame::Kind::Fixed:
            s_.frame();
            break;
          case RecordedFrame::Kind::Length:
            s_.frameOf(f.seconds);
            break;
          case RecordedFrame::Kind::EndsAt:
            s_.frameEndingAt(f.seconds);
            break;
        }
        std::fflush(stdout);
        if (afterFrame) afterFrame();
      }
    }
    for (std::uint32_t i = 0; i < r_.trailingCount; ++i) apply(r_.events[r_.trailingEvent + i]);
  }

 private:
  // Keeps the recorded order and picks out one sort: the events inside the frame or those before
  // it.
  void applyAll(const RecordedFrame& f, bool inFrame) {
    for (std::uint32_t i = 0; i < f.eventCount; ++i) {
      const RecordedEvent& ev = r_.events[f.firstEvent + i];
      if (ev.inFrame == inFrame) apply(ev);
    }
  }

  void queueInFrame(const RecordedFrame& f) {
    bool any = false;
    // Looks first, so that a frame without such events queues nothing. The queued call refers to
    // f, which must stay in place until the frame has run.
    for (std::uint32_t i = 0; i < f.eventCount && !any; ++i) any = r_.events[f.firstEvent + i].inFrame;
    if (any) s_.engine().queueInput([this, &f] { applyAll(f, true); });
  }

  // Uses the engine's deliver calls where the script queues, since this already runs at the
  // recorded moment. The session's recorder hears pointer, key, click, pause, focus and quit from
  // the engine; clock, time scale, reload and dump have to be passed on here.
  void apply(const RecordedEvent& ev) {
    Engine& e = s_.engine();
    using K = RecordedEvent::Kind;
    switch (ev.kind) {
      case K::PointerDown:
        e.input().pressPointer({ev.x, ev.y});
        break;
      case K::PointerUp:
        e.input().releasePointer({ev.x, ev.y});
        break;
      case K::Key:
        e.input().pressKey(ev.key);
        break;
      case K::Click:
        // A missing button is reported once for the whole replay, which then goes on.
        if (Button* b = findButton(ev.path)) e.deliverClick(*b);
        else if (!missedClick_) {
          missedClick_ = true;
          std::fprintf(stderr, "springfling: %s: frame %llu: the button the session clicked is not in the scene\n",
                       file_.c_str(), static_cast<unsigned long long>(e.time().frameCount));
        }
        break;
      case K::Pause:
        e.deliverPause(ev.flag);
        break;
      case K::Focus:
        e.deliverFocus(ev.flag);
        break;
      case K::Quit:
        e.deliverQuit();
        break;
      case K::ClockMinutes:
        s_.clock().moveMinutes(ev.minutes);
        s_.recorder().clockMoved(ev.minutes);
        break;
      case K::ClockSet:
        s_.clock().setNow(ev.moment);
        s_.recorder().clockSet(ev.moment);
        break;
      case K::TimeScale:
        // The scale travels in the event's x field, where timeScaleSet() put it.
        e.time().timeScale = ev.x;
        s_.recorder().timeScaleSet(ev.x);
        break;
      case K::Screen:
        // Needs no call to the recorder, which compares the screen size itself at the start of the
        // next frame.
        e.app().screenWidth = ev.width;
        e.app().screenHeight = ev.height;
        break;
      case K::Reload:
        e.scene().requestReload();
        s_.recorder().reloadRequested();
        break;
      case K::Dump: {
        s_.recorder().dumped(ev.names);
        std::string line = dumpLine(e, ev.names);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        break;
      }
      case K::Count:
        break;
    }
  }

  // Reads the path SessionRecorder::clicked() writes: {2, 0, 1} is root 2, its child 0, and that
  // one's child 1. An empty path or a step that finds nothing gives null.
  Button* findButton(const std::vector<std::uint32_t>& path) {
    if (path.empty()) return nullptr;
    GameObject* g = s_.engine().scene().rootAt(path[0]);
    for (std::size_t i = 1; g && i < path.size(); ++i) g = g->child(path[i]);
    return g ? g->getComponent<Button>() : nullptr;
  }

  Session& s_;
  const Recording& r_;
  std::string file_;
  bool missedClick_ = false;
};

// A data folder of the replay's own, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "springfling-replay-XXXXXX").string();
    // mkdtemp fills in the X's within the string itself. On failure path_ stays empty, which
    // runReplay() checks before using it.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    // The error code form of remove_all reports failure without throwing, as a destructor needs.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, perhaps while the other still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

// Works in three steps: refuse a recording that does not fit this program, scene or data folder;
// play it under the settings in its header; compare the outcome with the recording's end.
int runReplay(const Options& options) {
  const std::string& file = options.replay;
  // For refusals before any frame is played, which give exit code 2.
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "springfling: %s: %s\n", oneLineText(file).c_str(), oneLineText(what).c_str());
    return 2;
  };
  std::string why;
  const auto bytes = readInputFile(file, &why, kRecordingMaxBytes);
  if (!bytes) {
    std::fprintf(stderr, "springfling: %s\n", oneLineText(why).c_str());
    return 2;
  }
  RecordingRead read = readRecording(*bytes);
  if (!read.recording) return fail(read.error);
  const Recording& r = *read.recording;
  const RecordingHeader& h = r.header;
  // The version must match exactly, as another one may play the same inputs differently.
  if (h.version != kVersion)
    return fail(fmt::format("recorded by springfling {}, this is springfling {}", h.version, kVersion));
  const auto scene = readInputFile(options.scene, &why);
  if (!scene) return fail("cannot read the scene: " + why);
  // Compares the scene's contents, not its name: a renamed copy passes, an edited file does not.
  if (const std::uint64_t here = sceneHash(*scene); here != h.sceneHash)
    return fail(fmt::format("recorded on the scene {} (hash {}), the scene {} hashes to {}", h.sceneName,
                            hashText(h.sceneHash), options.scene, hashText(here)));

  Options o = options;
  // Made outside the try block, so the folder is removed only after the session using it is gone.
  ScratchFolder scratch;
  if (!o.dataDirGiven) {
    if (scratch.path().empty()) return fail("cannot make a data folder for the replay");
    o.dataDir = scratch.path();
  } else if (std::filesystem::exists(o.dataDir + "/" + kSettingsFileName)) {
    return fail("the data folder " + o.dataDir + " holds a settings store: a replay starts from an empty one");
  }
  o.headless = true;
  // From here the header replaces what the command line gave for seed, start, frame rate, screen
  // and developer mode, since each of them can change how the game plays.
  o.seed = h.seed;
  o.now = h.start;
  o.fps = h.fps;
  o.screenWidth = h.screenWidth;
  o.screenHeight = h.screenHeight;
  o.developer = h.developer;
  try {
    Session session(o, h);
    Engine& e = session.engine();
#if SF_HAVE_FRONTEND
    frontend::Frontend fe;
    if (o.render) startOffscreen(fe, o, e);
#else
    if (o.render) throw SessionError{1, "--render: this build has no front end"};
#endif
    Replayer replayer(session, r, file);
    // The pictures of a video: the frame drawn last at every 30th of a
    // second of play.
    std::uint64_t pictures = 0;
    bool pictureFailed = false;
    if (!o.video.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(o.video, ec);
      if (ec) throw SessionError{1, "--video: cannot make " + o.video + ": " + ec.message()};
      replayer.afterFrame = [&] {
        // A loop rather than a test, because one long frame may cover several picture times: a
        // frame of 0.1 s is written about three times. Names count from frame-000001. The first
        // failure stops the pictures but not the play, and gives exit code 1 afterwards.
        while (!pictureFailed && static_cast<double>(pictures) / 30.0 <= e.time().unscaledTime) {
          ++pictures;
          std::string path = fmt::format("{}/frame-{:06}.png", o.video, pictures), error;
          ScreenCapture* cap = e.screenCapture();
          if (!cap || !cap->capture(path, &error)) {
            std::fprintf(stderr, "springfling: --video: %s\n", error.empty() ? "no picture" : error.c_str());
            pictureFailed = true;
          }
        }
      };
    }
    replayer.play();
    if (pictureFailed) return 1;
    int saved = 0;
    // Repeats the ending the session had: the quit after the last frame if the recording notes
    // one, otherwise just the cleanup and the save.
    if (r.end && r.end->quitHooks) {
      saved = session.quit();
    } else {
      e.scene().flushDestroyed();
      saved = session.saveOrReport();
    }
    const int recorded = session.finishRecording(r.end && r.end->quitHooks);
    if (saved != 0 || recorded != 0) return saved != 0 ? saved : recorded;
    // Without an end there are no counts or digests to compare with, so the result is 3 even
    // though all that was there played.
    if (!r.end) {
      std::fprintf(stderr,
                   "springfling: %s: the recording stops short after frame %llu (%.3f s of play, %zu whole blocks, "
                   "%llu bytes): replayed to there\n",
                   oneLineText(file).c_str(), static_cast<unsigned long long>(r.framesTotal), r.secondsTotal,
                   r.wholeBlocks, static_cast<unsigned long long>(r.wholeBytes));
      return 3;
    }
    // The same frames, log and store as the session's, or the replay went
    // another way: a fault of the game's determinism, said as such.
    std::vector<std::string> differ;
    const SessionRecorder& rec = session.recorder();
    if (rec.frames() != r.end->frames) differ.push_back(fmt::format("{} frames, not {}", rec.frames(), r.end->frames));
    // The frame number is handed to the digest with each message, so the same text logged a frame
    // later should also count as another log. The line counts printed may then be equal.
    if (rec.logDigest().lines() != r.end->logLines || rec.logDigest().value() != r.end->logDigest)
      differ.push_back(
          fmt::format("another log ({} lines, the session's {})", rec.logDigest().lines(), r.end->logLines));
    if (storeDigest(session.settings()) != r.end->storeDigest) differ.push_back("another store at the end");
    if (!differ.empty()) {
      std::string list;
      for (const std::string& d : differ) list += (list.empty() ? "" : ", ") + d;
      std::fprintf(stderr, "springfling: %s: the replay went another way than the session: %s\n",
                   oneLineText(file).c_str(), list.c_str());
      return 1;
    }
    return 0;
  } catch (const SessionError& err) {
    std::fprintf(stderr, "springfling: %s\n", err.message.c_str());
    return err.exitCode;
  }
}

}  // namespace sf::cli
