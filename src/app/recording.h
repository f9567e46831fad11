#pragma once
// A session's recording: everything its outcome depends on (the version, the
// scene, the seed, the clock, the screen, the store at the start, every
// frame's length and every input in the order the game got it), kept in
// blocks with a checksum each. `--record` writes one as the session runs,
// `--replay` plays one back (docs/headless.md has the layout).
//
// This file holds the layout alone: the encoder the recorder fills and the
// reader the replay uses, both on bytes in memory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/datetime.h"
#include "engine/store/settings_store.h"

namespace sf::cli {

// The layout's version: a reader refuses any other.
inline constexpr unsigned kRecordingFormat = 1;
// The file's first bytes.
inline constexpr std::string_view kRecordingMagic = "SFREC";
// A frame's length in whole microseconds, or -1 when it is none.
std::int64_t wholeMicros(double seconds);
// The most objects on a click's path.
inline constexpr std::size_t kRecordingMaxDepth = 256;
// The largest recording read (about 50 hours of play).
inline constexpr std::uint64_t kRecordingMaxBytes = 64ull << 20;

enum class SessionKind : std::uint8_t { Headless = 0, Autoplay = 1, Window = 2 };
const char* sessionKindName(SessionKind kind);

struct RecordingHeader {
  std::string version;          // the game's version that recorded
  std::uint64_t sceneHash = 0;  // sceneHash() of the scene file
  std::string sceneName;        // the scene file's name, for messages
  SessionKind kind = SessionKind::Headless;
  std::uint64_t seed = 1;
  DateTime start;  // the wall clock at the start
  int fps = 60;    // the fixed frame rate (frames of the Fixed kind)
  int screenWidth = 1080, screenHeight = 1920;
  bool developer = false;
  std::vector<std::pair<std::string, StoreValue>> store;  // every key at the start, by key
};

// One input or change, as the session got it.
struct RecordedEvent {
  enum class Kind : std::uint8_t {
    PointerDown,   // x, y: screen pixels
    PointerUp,     // x, y
    Key,           // key
    Click,         // path: the button's object, its root's index among the scene's roots, then child indices
    Pause,         // flag
    Focus,         // flag
    Quit,          //
    ClockMinutes,  // minutes: the wall clock moved by this much
    ClockSet,      // moment: the wall clock set to this moment
    TimeScale,     // x
    Screen,        // width, height: the screen's new size
    Dump,          // names: a dump line written (docs/headless.md)
    Reload,        // the driver asked for the scene to load again (the bot giving up on a run)
    Count
  };
  Kind kind = Kind::Quit;
  // Delivered in its frame's input phase; else just before the frame starts.
  bool inFrame = false;
  float x = 0.0f, y = 0.0f;
  char key = 0;
  bool flag = false;
  double minutes = 0.0;
  DateTime moment;
  int width = 0, height = 0;
  std::vector<std::uint32_t> path;
  std::vector<std::string> names;
};

// A frame, or a run of fixed frames with no input.
struct RecordedFrame {
  enum class Kind : std::uint8_t {
    Fixed,   // `count` frames of the fixed rate: frame k ends at k / fps
    Length,  // one frame `seconds` long
    EndsAt,  // one frame ending at `seconds` of unscaled time
  };
  Kind kind = Kind::Fixed;
  std::uint32_t count = 1;
  double seconds = 0.0;
  // The frame's events in Recording::events: those just before it, then
  // those of its input phase (of a run: before its first frame, in its last).
  std::uint32_t firstEvent = 0, eventCount = 0;
};

// How the session ended.
struct RecordingEnd {
  std::uint64_t frames = 0;       // frames played
  bool quitHooks = false;         // the quit notification went out after the last frame (a timed end)
  std::uint64_t storeDigest = 0;  // storeDigest() of the store at the end
  std::uint64_t logDigest = 0;    // LogDigest of every log line
  std::uint64_t logLines = 0;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedFrame> frames;
  std::vector<RecordedEvent> events;
  // Events after the last frame (before the end's quit notification).
  std::uint32_t trailingEvent = 0, trailingCount = 0;
  std::optional<RecordingEnd> end;  // none: the recording stops short
  std::uint64_t framesTotal = 0;    // frames, runs counted whole
  double secondsTotal = 0.0;        // unscaled seconds of play
  std::size_t wholeBlocks = 0;
  std::uint64_t wholeBytes = 0;  // the bytes up to the end of the last whole block
};

struct RecordingRead {
  std::optional<Recording> recording;
  // A recording that cannot be played (empty, damaged, another layout): one
  // line, without the file's name.
  std::string error;
};

// Reads a recording. One cut short (no end block, or a last block cut off)
// reads to its last whole block with no end; a damaged one (a checksum that
// fails, a record out of range, bytes after the end) gives an error.
RecordingRead readRecording(std::string_view bytes);

// The blocks' checksum: CRC-32 (the polynomial of zip and PNG).
std::uint32_t recordingChecksum(const unsigned char* bytes, std::size_t size);

// The hashes the recording keeps: 64-bit FNV-1a.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull);
// Of a scene file's bytes.
inline std::uint64_t sceneHash(std::string_view sceneText) { return fnv1a(sceneText); }
// Of every key and value of a store.
std::uint64_t storeDigest(const SettingsStore& store);
// 16 hexadecimal digits.
std::string hashText(std::uint64_t hash);

// Folds log lines into one digest.
class LogDigest {
 public:
  void add(int kind, std::uint64_t frame, std::string_view message);
  std::uint64_t value() const { return hash_; }
  std::uint64_t lines() const { return lines_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
  std::uint64_t lines_ = 0;
};

// Writes the layout: the magic, then blocks. Records go into the open frames
// block; takeBlock() closes it into bytes for the file. Appending allocates
// nothing while the block stays under the room reserved (kBlockRoom).
class RecordingEncoder {
 public:
  static constexpr std::size_t kBlockRoom = std::size_t{64} * 1024;
  RecordingEncoder();

  // The magic and the header block.
  std::string start(const RecordingHeader& header);

  void fixedFrames(std::uint32_t count);
  // Frames of whole microseconds (a window's), each kept as the change from
  // the one before: a byte or two a frame.
  void frameMicros(const std::uint32_t* micros, std::size_t count);
  // Any other length.
  void frameLength(double seconds);
  void frameEndsAt(double seconds);
  void event(const RecordedEvent& event);
  // A click's event from its path alone (nothing allocated).
  void click(const std::uint32_t* path, std::size_t depth, bool inFrame);
  // The bytes of the records since the last block, as one frames block; an
  // empty string when there are none.
  std::string_view takeBlock();
  std::size_t pending() const { return payload_.size(); }
  // The end block.
  std::string finish(const RecordingEnd& end);

 private:
  std::vector<unsigned char> payload_;
  std::string block_;
  std::int64_t lastMicros_ = 0;  // the last frameMicros length in this block
};

}  // namespace sf::cli
