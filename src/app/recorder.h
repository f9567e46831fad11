#pragma once
// A session's recorder: hears every frame and every input the engine is
// given (and the driver's own changes: clock moves, the time scale, dumps),
// and writes them as a recording (app/recording.h) to its files, one block
// about every second of play, so that a session ended at any moment leaves a
// recording that replays to its last whole block. It also keeps the digests
// of the log and of the store that a replay is checked against.
//
// A steady frame costs no allocation: the records go into a block whose room
// is reserved, and a run of frames with no input is one record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/recording.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"

namespace sf::cli {

class SessionClock;

class SessionRecorder final : public InputRecorder {
 public:
  SessionRecorder(Engine& engine, int fps);
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Writes the recording to `path` too (created or emptied). False with a
  // one-line reason. Before start().
  bool addFile(const std::string& path, std::string* why);
  // Writes the header to every file and listens from now on.
  void start(const RecordingHeader& header);
  // Before every frame, sets `clock` to the machine's clock where the two
  // are two seconds or more apart (a window: the time away, long hitches),
  // and records the move.
  void followWallClock(SessionClock* clock) { wallClock_ = clock; }

  // The driver's own changes, made between frames.
  void clockMoved(double minutes);
  void clockSet(DateTime moment);
  void timeScaleSet(float scale);
  void reloadRequested();
  // A dump line written in the input phase.
  void dumped(const std::vector<std::string>& names);

  // Writes the end: the frames, whether the quit notification went out after
  // the last one, the digests of `store` and of the log. Closes the files.
  // Returns false when a file could not be written whole (reported on
  // standard error as it happened).
  bool finish(bool quitHooks, const SettingsStore& store);

  // True when the recording goes to a file at all.
  bool hasFiles() const { return !files_.empty(); }
  std::uint64_t frames() const { return frames_; }
  const LogDigest& logDigest() const { return log_; }
  // True while every file took every block written so far.
  bool allWritten() const { return failures_ == 0; }
  // The same for the file at `path`.
  bool written(const std::string& path) const;

  // InputRecorder
  void frameStarting(double seconds, bool endsAt) override;
  void frameEnded() override;
  void pointerPressed(Vec2 at) override;
  void pointerReleased(Vec2 at) override;
  void keyPressed(char key) override;
  void clicked(const Component& button) override;
  void pauseDelivered(bool paused) override;
  void focusDelivered(bool focused) override;
  void quitDelivered() override;

 private:
  struct File {
    std::string path;
    int fd = -1;
    bool failed = false;
  };
  void record(RecordedEvent& e);
  void writeRun();
  void writeAll(std::string_view bytes);
  void closeFiles();

  Engine& engine_;
  int fps_;
  RecordingEncoder encoder_;
  std::vector<File> files_;
  SessionClock* wallClock_ = nullptr;
  Log::Token logToken_ = 0;
  LogDigest log_;
  bool started_ = false;
  bool finished_ = false;
  bool inFrame_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t fixedFrames_ = 0;  // frames of the fixed rate so far: the next ends at (n + 1) / fps
  std::uint32_t run_ = 0;          // fixed frames not yet written, none with input
  // Frames of whole microseconds not yet written, none with input.
  std::array<std::uint32_t, 256> pendingMicros_{};
  std::size_t micros_ = 0;
  std::uint64_t framesInBlock_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;
  int failures_ = 0;
};

// The recent window sessions kept in the data folder: at most kKeptSessions
// recordings; the oldest go first, also while they add up to more than
// kKeptSessionsBytes.
inline constexpr int kKeptSessions = 5;
inline constexpr std::uintmax_t kKeptSessionsBytes = 20u << 20;
// DATA/sessions
std::string keptSessionsDir(const std::string& dataDir);
// Makes room for one more and returns the new recording's path
// (DATA/sessions/window-YYYY-MM-DD-HHMMSS.sfrec, its start on the machine's
// clock); empty with `why` when the folder cannot be made.
std::string newKeptSession(const std::string& dataDir, DateTime start, std::string* why);

}  // namespace sf::cli
