/*
 * Turns what the engine and the driver report into an encoded recording and writes it to each of
 * its files; it also makes room in the data folder for the recordings of recent window sessions.
 * Files are added first, then start() writes the header and begins listening, and finish() writes
 * the end; events outside that span are dropped. Frames without input are gathered into runs,
 * which are written out before the next event so that the order holds. Finished blocks leave for
 * the files at the end of a frame.
 */
#include "app/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "app/session.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"

namespace sf::cli {

namespace fs = std::filesystem;

namespace {

// A block about every second of play; sooner when its room fills.
constexpr std::size_t kFlushBytes = RecordingEncoder::kBlockRoom / 2;

}  // namespace

SessionRecorder::SessionRecorder(Engine& engine, int fps) : engine_(engine), fps_(fps) {}

// Without finish() no end is written, and the files stop at the last block taken. The log
// subscription has to go because its callback holds this object.
SessionRecorder::~SessionRecorder() {
  if (engine_.recorder() == this) engine_.setRecorder(nullptr);
  if (logToken_) Log::unsubscribe(logToken_);
  closeFiles();
}

bool SessionRecorder::addFile(const std::string& path, std::string* why) {
  // O_CLOEXEC keeps the file from being inherited by a program this process starts.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (why) *why = fmt::format("cannot write {}: {}", path, std::strerror(errno));
    return false;
  }
  files_.push_back({path, fd, false});
  return true;
}

void SessionRecorder::start(const RecordingHeader& header) {
  started_ = true;
  // Taken from the header, so a first frame with another screen size is recorded as a change.
  screenWidth_ = header.screenWidth;
  screenHeight_ = header.screenHeight;
  writeAll(encoder_.start(header));
  logToken_ = Log::subscribe([this](LogKind kind, const std::string& message) {
    log_.add(static_cast<int>(kind), engine_.time().frameCount, message);
  });
  engine_.setRecorder(this);
}

// A path that was not added also counts as written.
bool SessionRecorder::written(const std::string& path) const {
  for (const File& f : files_)
    if (f.path == path && f.failed) return false;
  return true;
}

// A file that fails is skipped from then on, while the others go on receiving blocks.
void SessionRecorder::writeAll(std::string_view bytes) {
  for (File& f : files_) {
    if (f.failed || f.fd < 0) continue;
    std::size_t done = 0;
    while (done < bytes.size()) {
      // write() may take only part: if 600 of 1000 bytes go out, the next turn offers the
      // remaining 400. An interrupted call is repeated.
      const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        std::fprintf(stderr, "springfling: the recording %s could not be written (%s); it stops here\n", f.path.c_str(),
                     n < 0 ? std::strerror(errno) : "nothing written");
        f.failed = true;
        ++failures_;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
}

void SessionRecorder::closeFiles() {
  for (File& f : files_) {
    // Closing can still reveal a write error, so it counts as a failure, unless the file had
    // already failed.
    if (f.fd >= 0 && ::close(f.fd) != 0 && !f.failed) {
      std::fprintf(stderr, "springfling: the recording %s could not be written (%s)\n", f.path.c_str(),
                   std::strerror(errno));
      f.failed = true;
      ++failures_;
    }
    // Lets the destructor call this again after finish() without closing a descriptor twice.
    f.fd = -1;
  }
}

// At most one of the two counts is above zero, since frameStarting() writes out one kind before it
// begins the other.
void SessionRecorder::writeRun() {
  if (run_ > 0) encoder_.fixedFrames(run_);
  if (micros_ > 0) encoder_.frameMicros(pendingMicros_.data(), micros_);
  run_ = 0;
  micros_ = 0;
}

void SessionRecorder::record(RecordedEvent& e) {
  if (!started_ || finished_) return;
  e.inFrame = inFrame_;
  // The frames so far go first, or the event would appear to come before them.
  writeRun();
  encoder_.event(e);
}

// Clock and screen changes found here are recorded while inFrame_ is still false, so a replay
// applies them before this frame.
void SessionRecorder::frameStarting(double seconds, bool endsAt) {
  if (!started_ || finished_) return;
  if (wallClock_) {
    const DateTime wall = SystemClock().now();
    const std::int64_t off = wall.seconds - wallClock_->now().seconds;
    // With the machine at second 100, a session clock at 97 is moved and the move recorded; one at
    // 99 is left alone.
    if (off >= 2 || off <= -2) {
      wallClock_->setNow(wall);
      clockSet(wall);
    }
  }
  const AppInfo& app = engine_.app();
  if (app.screenWidth != screenWidth_ || app.screenHeight != screenHeight_) {
    screenWidth_ = app.screenWidth;
    screenHeight_ = app.screenHeight;
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Screen;
    e.width = screenWidth_;
    e.height = screenHeight_;
    record(e);
  }
  ++frames_;
  ++framesInBlock_;
  // The fixed rate's next frame, computed as the driver computes it.
  const std::int64_t us = endsAt ? -1 : wholeMicros(seconds);
  // An exact comparison works because the driver makes the same division: at 60 frames a second,
  // after 29 fixed frames, the next must end at 30 / 60 = 0.5.
  if (endsAt && seconds == static_cast<double>(fixedFrames_ + 1) / static_cast<double>(fps_)) {
    if (micros_ > 0) writeRun();
    ++fixedFrames_;
    ++run_;
  } else if (us >= 0) {
    // Also written out when all 256 places are taken, before the next length is stored.
    if (run_ > 0 || micros_ == pendingMicros_.size()) writeRun();
    pendingMicros_[micros_++] = static_cast<std::uint32_t>(us);
  } else {
    // Neither a fixed frame nor whole microseconds: the length or end time gets a record of its
    // own.
    writeRun();
    if (endsAt) encoder_.frameEndsAt(seconds);
    else encoder_.frameLength(seconds);
  }
  inFrame_ = true;
}

void SessionRecorder::frameEnded() {
  inFrame_ = false;
  if (!started_ || finished_) return;
  // At 60 frames a second a block closes after 60 frames, or earlier once half its room is used.
  // Checking only here keeps a frame and its inputs in one block.
  if (framesInBlock_ >= static_cast<std::uint64_t>(fps_) || encoder_.pending() >= kFlushBytes) {
    writeRun();
    writeAll(encoder_.takeBlock());
    framesInBlock_ = 0;
  }
}

void SessionRecorder::pointerPressed(Vec2 at) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::PointerDown;
  e.x = at.x;
  e.y = at.y;
  record(e);
}

void SessionRecorder::pointerReleased(Vec2 at) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::PointerUp;
  e.x = at.x;
  e.y = at.y;
  record(e);
}

void SessionRecorder::keyPressed(char key) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::Key;
  // Upper case, so a and A are recorded alike. The cast is needed because toupper() is undefined
  // for negative char values.
  e.key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  record(e);
}

// Encodes from a fixed array instead of going through record(), so it repeats that method's checks
// and its writeRun().
void SessionRecorder::clicked(const Component& button) {
  if (!started_ || finished_) return;
  // The button's object by where it stands in the scene: its root's place
  // among the roots, then the child indices down to it. Ids would not do:
  // they also count objects a window makes that a replay does not.
  std::array<std::uint32_t, kRecordingMaxDepth> path{};
  std::size_t depth = 0;
  const GameObject* g = &button.gameObject();
  while (const GameObject* parent = g->parent()) {
    const auto& kids = parent->children();
    const auto it = std::find(kids.begin(), kids.end(), g);
    // Keeps one place free for the root's index, added after the loop.
    if (depth + 1 >= path.size()) return;  // deeper than a recording holds: not kept
    path[depth++] = static_cast<std::uint32_t>(it - kids.begin());
    g = parent;
  }
  const std::ptrdiff_t root = engine_.scene().rootIndex(*g);
  if (root < 0) return;
  path[depth++] = static_cast<std::uint32_t>(root);
  // Collected from the button upwards, but read from the root down: child 1 of child 0 of root 2
  // is gathered as 1, 0, 2 and stored as 2, 0, 1.
  std::reverse(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
  writeRun();
  encoder_.click(path.data(), depth, inFrame_);
}

void SessionRecorder::pauseDelivered(bool paused) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::Pause;
  e.flag = paused;
  record(e);
}

void SessionRecorder::focusDelivered(bool focused) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::Focus;
  e.flag = focused;
  record(e);
}

void SessionRecorder::quitDelivered() {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::Quit;
  record(e);
}

void SessionRecorder::clockMoved(double minutes) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::ClockMinutes;
  e.minutes = minutes;
  record(e);
}

void SessionRecorder::clockSet(DateTime moment) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::ClockSet;
  e.moment = moment;
  record(e);
}

void SessionRecorder::timeScaleSet(float scale) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::TimeScale;
  e.x = scale;
  record(e);
}

void SessionRecorder::reloadRequested() {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::Reload;
  record(e);
}

void SessionRecorder::dumped(const std::vector<std::string>& names) {
  RecordedEvent e;
  e.kind = RecordedEvent::Kind::Dump;
  e.names = names;
  record(e);
}

bool SessionRecorder::finish(bool quitHooks, const SettingsStore& store) {
  // A second call writes nothing and returns the result so far.
  if (!started_ || finished_) return allWritten();
  writeRun();
  RecordingEnd end;
  end.frames = frames_;
  end.quitHooks = quitHooks;
  end.storeDigest = storeDigest(store);
  end.logDigest = log_.value();
  end.logLines = log_.lines();
  writeAll(encoder_.finish(end));
  finished_ = true;
  closeFiles();
  return allWritten();
}

// ------------------------------------------------------------ kept sessions

std::string keptSessionsDir(const std::string& dataDir) { return dataDir + "/sessions"; }

// Removes old recordings before naming the new one; the file itself is not created here.
std::string newKeptSession(const std::string& dataDir, DateTime start, std::string* why) {
  const fs::path dir = keptSessionsDir(dataDir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    if (why) *why = fmt::format("cannot make {}: {}", dir.string(), ec ? ec.message() : "not a folder");
    return {};
  }
  struct Kept {
    fs::path path;
    std::uintmax_t size;
  };
  std::vector<Kept> kept;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    const std::string name = it->path().filename().string();
    // Only regular files named window-*.sfrec are counted and removed, so anything else in the
    // folder stays.
    if (name.rfind("window-", 0) != 0 || it->path().extension() != ".sfrec" || !it->is_regular_file(e2)) continue;
    kept.push_back({it->path(), it->file_size(e2)});
  }
  // Names sort by their start: oldest first.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.path < b.path; });
  std::uintmax_t total = 0;
  for (const Kept& k : kept) total += k.size;
  std::size_t drop = 0;
  // Stops below the limit to leave a place for the new one: of six small recordings two go and
  // four stay. Three of 9 MiB exceed 20 MiB, so the oldest goes and 18 MiB remain.
  while (drop < kept.size() &&
         (kept.size() - drop >= static_cast<std::size_t>(kKeptSessions) || total > kKeptSessionsBytes)) {
    fs::remove(kept[drop].path, ec);
    total -= kept[drop].size;
    ++drop;
  }
  const std::string stem = fmt::format("window-{:04}-{:02}-{:02}-{:02}{:02}{:02}", start.year(), start.month(),
                                       start.day(), start.hour(), start.minute(), start.second());
  fs::path path = dir / (stem + ".sfrec");
  // Sessions started within the same second get -2, -3 and so on after the time.
  for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = dir / fmt::format("{}-{}.sfrec", stem, n);
  return path.string();
}

}  // namespace sf::cli
