#pragma once
// One running game: the settings store of the data folder, the clock, the
// log sink, the engine with its systems and the loaded scene. The headless
// driver, the window front end and the auto-play bot all run on it.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/recorder.h"
#include "app/recording.h"
#include "engine/base/datetime.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/headless_capture.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/settings_store.h"

namespace sf::cli {

// The wall clock the game reads: a start moment (or the machine's clock),
// advanced by unscaled game time, moved by the script's clock commands.
class SessionClock final : public Clock {
 public:
  explicit SessionClock(std::optional<DateTime> start) : start_(start) {}
  DateTime now() const override;
  // The unscaled game time the clock advances with.
  void follow(const Time* time) { time_ = time; }
  // Any finite number of minutes: beyond the calendar's ends the clock stops
  // at them.
  void moveMinutes(double minutes);
  void setNow(DateTime t);

 private:
  double elapsed() const { return time_ ? time_->unscaledTime : 0.0; }
  std::optional<DateTime> start_;
  const Time* time_ = nullptr;
  double startElapsed_ = 0.0;
  std::int64_t offsetSeconds_ = 0;
};

// Told about every frame a session runs (the benchmarks time them).
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void frameStarting() {}
  virtual void frameEnded() {}
};

class Session {
 public:
  // Opens the store and loads the scene. Throws SessionError with a one-line
  // message and the exit code to use. The session records itself (`kind` in
  // the header) into options.record, and with `keep` among the data folder's
  // recent sessions (newKeptSession, app/recorder.h). Without
  // --now its wall clock starts at the machine's and advances with game time.
  explicit Session(const Options& options, SessionKind kind = SessionKind::Headless, bool keep = false);
  // A replay's session: the store starts with the recording's keys (the data
  // folder's own are cleared), the seed, clock, screen, frame rate and
  // developer mode are the recording's.
  Session(const Options& options, const RecordingHeader& replayOf);
  ~Session();

  Engine& engine() { return *engine_; }
  SessionClock& clock() { return clock_; }
  const Options& options() const { return options_; }
  // Runs one frame of the fixed frame time and moves the clock along.
  void frame();
  // Runs one frame `seconds` long (a window's), or one that ends at `seconds`
  // of unscaled time.
  void frameOf(double seconds);
  void frameEndingAt(double seconds);
  void setFrameObserver(FrameObserver* observer) { observer_ = observer; }
  std::uint64_t framesRun() const { return frames_; }
  double frameTime() const { return 1.0 / static_cast<double>(options_.fps); }
  // Delivers the quit notification outside a frame and saves the store;
  // returns what saveOrReport() returns.
  int quit();
  // Saves the store, trying again a few times when a commit fails (another
  // process holding the lock a while, a disk that frees up). Returns 0, or 1
  // after one line on standard error saying what was not saved and why.
  int saveOrReport();

  SessionRecorder& recorder() { return *recorder_; }
  SettingsStore& settings() { return *store_; }
  // Ends the recording: `quitHooks` when the quit notification went out
  // after the last frame (quit()). Returns 0, or 1 when --record's file could
  // not be written whole (said on standard error).
  int finishRecording(bool quitHooks);

 private:
  void open(bool keep, const RecordingHeader* replayOf);
  void writeLog(LogKind kind, const std::string& message);

  Options options_;
  SessionClock clock_;
  // Let go after the store has been saved and closed.
  std::unique_ptr<DataFolderLock> folderLock_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<SessionRecorder> recorder_;
  SessionKind kind_ = SessionKind::Headless;
  HeadlessCapture headlessCapture_;
  Log::Token logToken_ = 0;
  std::uint64_t frames_ = 0;
  FrameObserver* observer_ = nullptr;
};

struct SessionError {
  int exitCode;
  std::string message;
};

}  // namespace sf::cli
