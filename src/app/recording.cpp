/*
 * Turns a played session into checksummed blocks of bytes and reads such bytes back into frames,
 * events and totals. RecordingEncoder gathers records in one payload: start() gives the magic and
 * header, takeBlock() closes the records so far, and finish() closes the rest and adds the end
 * block, so the pieces belong in the file in that order. readRecording() walks the blocks,
 * verifies each checksum, then lets readHeader, readFrames and readEvent draw values through a
 * Cursor in the order the encoder put them; the two sides must change together. The Recording and
 * pendingFirst carry over from one frames block to the next, while microsecond deltas start afresh
 * in each.
 */
#include "app/recording.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace sf::cli {

namespace {

// Block types.
constexpr unsigned char kHeaderBlock = 'H';
constexpr unsigned char kFramesBlock = 'F';
constexpr unsigned char kEndBlock = 'E';

// Record tags in a frames block. An event's tag is kEventTag + its kind,
// with kInFrame set when it came in the frame's input phase.
constexpr unsigned char kFixedTag = 0x01;
constexpr unsigned char kMicrosRunTag = 0x02;
constexpr unsigned char kLengthTag = 0x03;
constexpr unsigned char kEndsAtTag = 0x04;
// The event kinds run from 0 to 12, so their tags run from 0x10 to 0x1C and a Click is 0x13, or
// 0x93 in the input phase. The order of RecordedEvent::Kind is therefore part of the layout: a
// kind put in the middle would shift the tags after it.
constexpr unsigned char kEventTag = 0x10;
constexpr unsigned char kInFrame = 0x80;

// Bounds of what a reader takes; beyond them a recording is damaged.
constexpr std::uint32_t kMaxRun = 1u << 20;                   // fixed frames in one record
constexpr std::uint64_t kMaxText = std::uint64_t{64} * 1024;  // bytes of one text
constexpr std::uint64_t kMaxKeys = 100000;                    // keys of the store
constexpr std::uint64_t kMaxNames = 1000;                     // names of one dump
constexpr std::uint64_t kMaxDepth = kRecordingMaxDepth;       // objects on a click's path
constexpr std::uint32_t kMaxIndex = 1u << 24;                 // a child's index on the path
constexpr double kMaxFrameSeconds = 3600.0;                   // one frame
constexpr double kMaxSessionSeconds = 1.0e7;                  // the whole session (--seconds' bound)
constexpr std::uint64_t kMaxBlock = 16ull << 20;              // bytes of one block

// Each entry is the CRC of one byte value, worked out bit by bit with the reflected polynomial
// (low bit first). recordingChecksum can then take a whole byte per step.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

std::uint32_t crc32(const unsigned char* p, std::size_t n) { return recordingChecksum(p, n); }

// ------------------------------------------------------------ writing

template <class Buffer>
void putByte(Buffer& b, unsigned v) {
  // The buffer is a std::string for whole blocks and a vector of unsigned char for the encoder's
  // payload, hence the cast to its value_type. The mask drops the higher bits, which putFixed
  // relies on when it passes a shifted value.
  b.push_back(static_cast<typename Buffer::value_type>(v & 0xFF));
}

// Seven bits to a byte, lowest first, with 0x80 set on all but the last. 300 becomes 0xAC 0x02:
// the low seven bits are 0x2C, and 300 >> 7 is 2. Zero still takes one byte.
template <class Buffer>
void putVarint(Buffer& b, std::uint64_t v) {
  while (v >= 0x80) {
    putByte(b, static_cast<unsigned>(v & 0x7F) | 0x80);
    v >>= 7;
  }
  putByte(b, static_cast<unsigned>(v));
}

// 0, -1, 1, -2 become 0, 1, 2, 3. The arithmetic shift by 63 gives all ones for a negative value,
// which flips the doubled bits; Cursor::signedVarint undoes it.
template <class Buffer>
void putSigned(Buffer& b, std::int64_t v) {
  // Zigzag: small magnitudes of either sign stay short.
  putVarint(b, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

// Lowest byte first whatever the host's byte order, so recordings and digests match between
// machines.
template <class Buffer>
void putFixed(Buffer& b, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) putByte(b, static_cast<unsigned>(v >> (8 * i)));
}

// Stores the bits themselves rather than a decimal form, so a replay gets exactly the double the
// session had.
template <class Buffer>
void putDouble(Buffer& b, double v) {
  putFixed(b, std::bit_cast<std::uint64_t>(v), 8);
}

template <class Buffer>
void putFloat(Buffer& b, float v) {
  putFixed(b, std::bit_cast<std::uint32_t>(v), 4);
}

// The size counts bytes and there is no terminator, so a text may hold zero bytes. Cursor::text
// refuses one longer than kMaxText.
template <class Buffer>
void putText(Buffer& b, std::string_view s) {
  putVarint(b, s.size());
  for (char c : s) putByte(b, static_cast<unsigned char>(c));
}

// Frames the payload as a block: type, length, payload, checksum.
void closeBlock(std::string& out, unsigned char type, const unsigned char* payload, std::size_t size) {
  // The buffer may already hold the magic or an earlier block, so the checksum has to start at
  // this block's own first byte.
  const std::size_t start = out.size();
  putByte(out, type);
  putFixed(out, size, 4);
  out.append(reinterpret_cast<const char*>(payload), size);
  // Taken after the append, which may have moved the string's storage. The checksum covers type,
  // length and payload; with its own four bytes a block is 9 bytes longer than its payload.
  const auto* framed = reinterpret_cast<const unsigned char*>(out.data() + start);
  putFixed(out, crc32(framed, out.size() - start), 4);
}

void closeBlock(std::string& out, unsigned char type, const std::string& payload) {
  closeBlock(out, type, reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
}

// ------------------------------------------------------------ reading

// A cursor over one block's payload; every read checks its bounds.
class Cursor {
 public:
  Cursor(const unsigned char* p, std::size_t n) : p_(p), n_(n) {}
  bool done() const { return at_ == n_; }
  std::size_t at() const { return at_; }

  // A failed read can leave the cursor past some bytes, and the output may already be changed. The
  // callers give up on the whole recording at the first failure, so nothing reads on from there.
  bool byte(unsigned& v) {
    if (at_ >= n_) return false;
    v = p_[at_++];
    return true;
  }
  bool varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      unsigned b = 0;
      if (!byte(b)) return false;
      // The tenth byte has room for bit 63 alone. A larger value would lose bits, and a
      // continuation bit here would run past 64 bits.
      if (shift == 63 && b > 1) return false;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool varint32(std::uint32_t& v, std::uint32_t max) {
    std::uint64_t w = 0;
    if (!varint(w) || w > max) return false;
    v = static_cast<std::uint32_t>(w);
    return true;
  }
  bool signedVarint(std::int64_t& v) {
    std::uint64_t w = 0;
    if (!varint(w)) return false;
    // The low bit holds the sign: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
    v = static_cast<std::int64_t>(w >> 1) ^ -static_cast<std::int64_t>(w & 1);
    return true;
  }
  bool fixed(std::uint64_t& v, int bytes) {
    // at_ never passes n_, so the subtraction cannot wrap. Comparing at_ + bytes with n_ would say
    // the same, but this form also holds for the large sizes that text() reads from the data.
    if (n_ - at_ < static_cast<std::size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p_[at_ + i]) << (8 * i);
    at_ += static_cast<std::size_t>(bytes);
    return true;
  }
  bool real(double& v) {
    std::uint64_t w = 0;
    if (!fixed(w, 8)) return false;
    v = std::bit_cast<double>(w);
    // Infinities and NaN are refused here, so the range checks of the callers compare finite
    // numbers.
    return std::isfinite(v);
  }
  bool real(float& v) {
    std::uint64_t w = 0;
    if (!fixed(w, 4)) return false;
    v = std::bit_cast<float>(static_cast<std::uint32_t>(w));
    return std::isfinite(v);
  }
  bool text(std::string& s) {
    std::uint64_t size = 0;
    // The size is checked against both the limit and the bytes left before anything is allocated,
    // so a huge length in the data costs nothing.
    if (!varint(size) || size > kMaxText || size > n_ - at_) return false;
    s.assign(reinterpret_cast<const char*>(p_ + at_), static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return true;
  }

 private:
  const unsigned char* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

bool validScreen(std::uint64_t w, std::uint64_t h) { return w >= 16 && h >= 16 && w <= 16384 && h <= 16384; }

bool validMoment(std::int64_t seconds) {
  return seconds >= 0 && seconds <= DateTime::fromFields(9999, 12, 31, 23, 59, 59).seconds;
}

// The header block's payload; false with `why`.
bool readHeader(Cursor& c, RecordingHeader& h, std::string& why) {
  // The numbers are read into wide locals and range-checked before they are narrowed to the
  // header's int and enum fields; otherwise a large value could wrap into one that looks valid.
  std::uint64_t kind = 0, seed = 0, fps = 0, w = 0, hgt = 0, keys = 0;
  std::int64_t start = 0;
  unsigned developer = 0;
  if (!c.text(h.version) || !c.fixed(h.sceneHash, 8) || !c.text(h.sceneName) || !c.varint(kind) || !c.varint(seed) ||
      !c.signedVarint(start) || !c.varint(fps) || !c.varint(w) || !c.varint(hgt) || !c.byte(developer) ||
      !c.varint(keys)) {
    why = "its header is cut off";
    return false;
  }
  // The comma expression sets the reason and then returns its second operand, false.
  if (kind > static_cast<std::uint64_t>(SessionKind::Window)) return why = "its header names no kind of session", false;
  if (!validMoment(start)) return why = "its header's start time is out of range", false;
  if (fps < 1 || fps > 1000) return why = "its header's frame rate is out of range", false;
  if (!validScreen(w, hgt)) return why = "its header's screen size is out of range", false;
  if (developer > 1 || keys > kMaxKeys) return why = "its header is out of range", false;
  h.kind = static_cast<SessionKind>(kind);
  h.seed = seed;
  h.start = DateTime{start};
  h.fps = static_cast<int>(fps);
  h.screenWidth = static_cast<int>(w);
  h.screenHeight = static_cast<int>(hgt);
  h.developer = developer == 1;
  h.store.clear();
  std::string previous;
  for (std::uint64_t i = 0; i < keys; ++i) {
    std::string key;
    unsigned type = 0;
    if (!c.text(key) || !c.byte(type)) return why = "its header's store is cut off", false;
    // Keys must rise strictly, which rules out duplicates as well as disorder. The first key is
    // exempt because previous is still empty then, and an empty key would compare equal to it.
    if (i > 0 && key <= previous) return why = "its header's store keys are out of order", false;
    if (type == 0) {
      std::int64_t v = 0;
      if (!c.signedVarint(v) || v < INT32_MIN || v > INT32_MAX)
        return why = "its header's store is out of range", false;
      h.store.emplace_back(key, static_cast<std::int32_t>(v));
    } else if (type == 1) {
      std::string v;
      if (!c.text(v)) return why = "its header's store is cut off", false;
      h.store.emplace_back(key, std::move(v));
    } else {
      return why = "its header's store holds an unknown type", false;
    }
    previous = std::move(key);
  }
  if (!c.done()) return why = "its header has bytes after the store", false;
  return true;
}

bool readEvent(Cursor& c, unsigned tag, RecordedEvent& e) {
  // A tag such as 0x85 passes the caller's test against kEventTag, but without the phase bit it is
  // 0x05. The unsigned subtraction then wraps to a huge number, which the check against Count
  // refuses.
  const unsigned kind = (tag & ~kInFrame) - kEventTag;
  if (kind >= static_cast<unsigned>(RecordedEvent::Kind::Count)) return false;
  e = RecordedEvent{};
  e.kind = static_cast<RecordedEvent::Kind>(kind);
  e.inFrame = (tag & kInFrame) != 0;
  using K = RecordedEvent::Kind;
  unsigned b = 0;
  switch (e.kind) {
    case K::PointerDown:
    case K::PointerUp:
      return c.real(e.x) && c.real(e.y);
    case K::Key:
      if (!c.byte(b) || !((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'))) return false;
      e.key = static_cast<char>(b);
      return true;
    case K::Click: {
      std::uint64_t depth = 0;
      // A path has at least the root's index. The depth is bounded before the resize, as is the
      // number of names of a Dump below, so the data cannot ask for an unbounded allocation.
      if (!c.varint(depth) || depth < 1 || depth > kMaxDepth) return false;
      e.path.resize(static_cast<std::size_t>(depth));
      for (auto& i : e.path)
        if (!c.varint32(i, kMaxIndex)) return false;
      return true;
    }
    case K::Pause:
    case K::Focus:
      if (!c.byte(b) || b > 1) return false;
      e.flag = b == 1;
      return true;
    case K::Quit:
    case K::Reload:
      return true;
    case K::ClockMinutes:
      return c.real(e.minutes) && std::fabs(e.minutes) <= 1.0e10;
    case K::ClockSet: {
      std::int64_t s = 0;
      if (!c.signedVarint(s) || !validMoment(s)) return false;
      e.moment = DateTime{s};
      return true;
    }
    case K::TimeScale:
      return c.real(e.x) && e.x >= 0.0f && e.x <= 100.0f;
    case K::Screen: {
      std::uint64_t w = 0, h = 0;
      if (!c.varint(w) || !c.varint(h) || !validScreen(w, h)) return false;
      e.width = static_cast<int>(w);
      e.height = static_cast<int>(h);
      return true;
    }
    case K::Dump: {
      std::uint64_t n = 0;
      if (!c.varint(n) || n > kMaxNames) return false;
      e.names.resize(static_cast<std::size_t>(n));
      for (auto& s : e.names)
        if (!c.text(s)) return false;
      return true;
    }
    case K::Count:
      break;
  }
  return false;
}

// One frames block's records, appended to `r`; false with `why`. Inputs
// read since the last frame (`pendingFirst` on) come before the next frame,
// in this block or a later one.
bool readFrames(Cursor& c, Recording& r, std::uint32_t& pendingFirst, std::string& why) {
  auto bad = [&](const char* what) {
    // wholeBlocks counts the blocks already finished, the header among them, so the first frames
    // block is reported as block 2.
    why = fmt::format("block {} has {} at byte {} of its records", r.wholeBlocks + 1, what, c.at());
    return false;
  };
  // Starts false in each block, so an input-phase event must sit in the same block as its frame.
  bool frameOpen = false;       // the last frame may still take its input phase's events
  std::int64_t lastMicros = 0;  // the micros runs count from the block's start
  while (!c.done()) {
    unsigned tag = 0;
    // The loop condition guarantees a byte, so the result needs no check.
    c.byte(tag);
    if (tag >= kEventTag) {
      RecordedEvent e;
      if (!readEvent(c, tag, e)) return bad("an input out of range");
      if (e.inFrame) {
        if (!frameOpen) return bad("an input with no frame to take it");
        // A frame's events are one contiguous range of r.events. If an event for the next frame is
        // already waiting, this one could not join the last frame's range without taking that one
        // in too.
        if (r.events.size() - pendingFirst > 0) return bad("an input of a frame after the next frame's");
        ++r.frames.back().eventCount;
      }
      // Event indices are kept in 32 bits; the limit keeps the counts and sums made from them from
      // wrapping.
      if (r.events.size() >= 0xFFFFFFF0u) return bad("too many inputs");
      r.events.push_back(std::move(e));
      // Moves the start of the waiting events past the one just given to the last frame, so the
      // next frame doesn't claim it as well. With one event before a frame and one in its input
      // phase, the frame ends with eventCount 2 and pendingFirst is 2.
      if (r.events.back().inFrame) pendingFirst = static_cast<std::uint32_t>(r.events.size());
      continue;
    }
    RecordedFrame f;
    if (tag == kFixedTag) {
      f.kind = RecordedFrame::Kind::Fixed;
      if (!c.varint32(f.count, kMaxRun) || f.count == 0) return bad("a run of frames out of range");
    } else if (tag == kMicrosRunTag) {
      // One record per frame of the run, each a Length frame.
      std::uint32_t n = 0;
      if (!c.varint32(n, kMaxRun) || n == 0) return bad("a run of frames out of range");
      for (std::uint32_t i = 0; i < n; ++i) {
        std::int64_t delta = 0;
        if (!c.signedVarint(delta) || delta < -static_cast<std::int64_t>(kMaxFrameSeconds * 1e6) ||
            delta > static_cast<std::int64_t>(kMaxFrameSeconds * 1e6))
          return bad("a frame length out of range");
        // Deltas 16667, 0, -1 give lengths of 16667, 16667 and 16666 microseconds. The delta was
        // bounded first, so the sum cannot overflow.
        lastMicros += delta;
        if (lastMicros < 0 || static_cast<double>(lastMicros) > kMaxFrameSeconds * 1e6)
          return bad("a frame length out of range");
        RecordedFrame g;
        g.kind = RecordedFrame::Kind::Length;
        g.seconds = static_cast<double>(lastMicros) / 1e6;
        g.firstEvent = pendingFirst;
        // Waiting events go to the first frame of the run. The others get an empty range at the
        // end of the events, so input-phase events that follow can extend the last frame's range.
        g.eventCount = i == 0 ? static_cast<std::uint32_t>(r.events.size()) - pendingFirst : 0;
        r.framesTotal += 1;
        r.secondsTotal += g.seconds;
        if (r.secondsTotal > kMaxSessionSeconds) return bad("more play than a session holds");
        r.frames.push_back(g);
        if (i == 0) pendingFirst = static_cast<std::uint32_t>(r.events.size());
      }
      // Inputs of the input phase that follow belong to the run's last frame.
      frameOpen = true;
      continue;
    } else if (tag == kLengthTag || tag == kEndsAtTag) {
      f.kind = tag == kLengthTag ? RecordedFrame::Kind::Length : RecordedFrame::Kind::EndsAt;
      if (!c.real(f.seconds) || f.seconds < 0.0) return bad("a frame length out of range");
      if (tag == kLengthTag && f.seconds > kMaxFrameSeconds) return bad("a frame length out of range");
      // An end may not lie before the time already played, nor more than one longest frame after
      // it.
      if (tag == kEndsAtTag && (f.seconds < r.secondsTotal || f.seconds > r.secondsTotal + kMaxFrameSeconds))
        return bad("a frame's end out of range");
    } else {
      return bad("an unknown record");
    }
    f.firstEvent = pendingFirst;
    f.eventCount = static_cast<std::uint32_t>(r.events.size()) - pendingFirst;
    if (f.kind == RecordedFrame::Kind::Fixed) {
      r.framesTotal += f.count;
      // Computed from the frame count instead of added up, so rounding doesn't build up: 90 fixed
      // frames at 60 fps end at 1.5 seconds. readHeader has made sure that fps is at least 1.
      r.secondsTotal = static_cast<double>(r.framesTotal) / r.header.fps;
    } else {
      r.framesTotal += 1;
      // A Length frame adds to the total; an EndsAt frame replaces it with its own end.
      r.secondsTotal = f.kind == RecordedFrame::Kind::Length ? r.secondsTotal + f.seconds : f.seconds;
    }
    if (r.secondsTotal > kMaxSessionSeconds) return bad("more play than a session holds");
    r.frames.push_back(f);
    pendingFirst = static_cast<std::uint32_t>(r.events.size());
    frameOpen = true;
  }
  return true;
}

}  // namespace

// Starts from all ones and inverts at the end, as the standard CRC-32 does: the nine bytes
// "123456789" give 0xCBF43926, and no bytes give 0.
std::uint32_t recordingChecksum(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

const char* sessionKindName(SessionKind kind) {
  switch (kind) {
    case SessionKind::Headless:
      return "headless";
    case SessionKind::Autoplay:
      return "autoplay";
    case SessionKind::Window:
      return "window";
  }
  return "?";
}

// Passing an earlier result as the hash continues it, so hashing "a" and then "b" equals hashing
// "ab". LogDigest builds on this.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) {
    // Where char is signed, a byte of 0x80 or more would extend its sign into the upper bits and
    // change the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Encodes the entries as the header does and hashes the bytes. The size before each text keeps
// "ab" with "c" apart from "a" with "bc", and the type byte keeps numbers apart from texts. The
// order in which all() gives the entries counts too.
std::uint64_t storeDigest(const SettingsStore& store) {
  std::string bytes;
  for (const auto& [key, value] : store.all()) {
    putText(bytes, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      putByte(bytes, 0);
      putSigned(bytes, *i);
    } else {
      putByte(bytes, 1);
      putText(bytes, std::get<std::string>(value));
    }
  }
  return fnv1a(bytes);
}

std::string hashText(std::uint64_t hash) { return fmt::format("{:016x}", hash); }

// Hashes the kind's low byte, the frame's eight bytes lowest first, the message and a newline,
// continuing from the lines before. The same lines in another order therefore give another digest.
void LogDigest::add(int kind, std::uint64_t frame, std::string_view message) {
  std::array<char, 24> head{};
  std::size_t n = 0;
  head[n++] = static_cast<char>(kind);
  for (int i = 0; i < 8; ++i) head[n++] = static_cast<char>((frame >> (8 * i)) & 0xFF);
  hash_ = fnv1a(std::string_view(head.data(), n), hash_);
  hash_ = fnv1a(message, hash_);
  hash_ = fnv1a(std::string_view("\n", 1), hash_);
  ++lines_;
}

// ------------------------------------------------------------ encoder

RecordingEncoder::RecordingEncoder() {
  payload_.reserve(kBlockRoom);
  // Framing adds 9 bytes, so a payload that fills its room still closes without an allocation.
  block_.reserve(kBlockRoom + 16);
}

// The fields must follow the order in which readHeader takes them. The store has to come in
// strictly rising key order, or the reader refuses the recording.
std::string RecordingEncoder::start(const RecordingHeader& h) {
  std::string out(kRecordingMagic);
  putVarint(out, kRecordingFormat);
  std::string p;
  putText(p, h.version);
  putFixed(p, h.sceneHash, 8);
  putText(p, h.sceneName);
  putVarint(p, static_cast<unsigned>(h.kind));
  putVarint(p, h.seed);
  putSigned(p, h.start.seconds);
  putVarint(p, static_cast<std::uint64_t>(h.fps));
  putVarint(p, static_cast<std::uint64_t>(h.screenWidth));
  putVarint(p, static_cast<std::uint64_t>(h.screenHeight));
  putByte(p, h.developer ? 1 : 0);
  putVarint(p, h.store.size());
  for (const auto& [key, value] : h.store) {
    putText(p, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      putByte(p, 0);
      putSigned(p, *i);
    } else {
      putByte(p, 1);
      putText(p, std::get<std::string>(value));
    }
  }
  closeBlock(out, kHeaderBlock, p);
  return out;
}

void RecordingEncoder::fixedFrames(std::uint32_t count) {
  while (count > 0) {
    // Longer runs are split to stay within what the reader takes: 2500000 frames become records of
    // 1048576, 1048576 and 402848. A count of zero writes nothing, since an empty run would be
    // refused.
    const std::uint32_t n = std::min(count, kMaxRun);
    putByte(payload_, kFixedTag);
    putVarint(payload_, n);
    count -= n;
  }
}

std::int64_t wholeMicros(double seconds) {
  const double us = std::round(seconds * 1e6);
  // The length must survive the trip through the reader's division by 1e6 unchanged. 0.016667
  // gives 16667, but 1.0 / 60 also rounds to 16667 and doesn't come back the same, so it gives -1.
  // The negated comparison catches NaN along with negative values.
  if (!(seconds >= 0.0) || us > kMaxFrameSeconds * 1e6 || us / 1e6 != seconds) return -1;
  return static_cast<std::int64_t>(us);
}

void RecordingEncoder::frameMicros(const std::uint32_t* micros, std::size_t count) {
  while (count > 0) {
    const std::size_t n = std::min<std::size_t>(count, kMaxRun);
    putByte(payload_, kMicrosRunTag);
    putVarint(payload_, n);
    for (std::size_t i = 0; i < n; ++i) {
      // The difference is from the last length in this block, even across calls and split records;
      // the reader keeps the same running sum.
      putSigned(payload_, static_cast<std::int64_t>(micros[i]) - lastMicros_);
      lastMicros_ = micros[i];
    }
    micros += n;
    count -= n;
  }
}

void RecordingEncoder::frameLength(double seconds) {
  putByte(payload_, kLengthTag);
  putDouble(payload_, seconds);
}

void RecordingEncoder::frameEndsAt(double seconds) {
  putByte(payload_, kEndsAtTag);
  putDouble(payload_, seconds);
}

// Writes the fields that readEvent reads for the same kind, in the same order. Nothing is checked
// here: a value outside the reader's ranges, such as a lower-case key, makes a recording that is
// refused as damaged.
void RecordingEncoder::event(const RecordedEvent& e) {
  putByte(payload_, (kEventTag + static_cast<unsigned>(e.kind)) | (e.inFrame ? kInFrame : 0));
  using K = RecordedEvent::Kind;
  switch (e.kind) {
    case K::PointerDown:
    case K::PointerUp:
      putFloat(payload_, e.x);
      putFloat(payload_, e.y);
      break;
    case K::Key:
      putByte(payload_, static_cast<unsigned char>(e.key));
      break;
    case K::Click:
      putVarint(payload_, e.path.size());
      for (std::uint32_t i : e.path) putVarint(payload_, i);
      break;
    case K::Pause:
    case K::Focus:
      putByte(payload_, e.flag ? 1 : 0);
      break;
    case K::Quit:
    case K::Reload:
    case K::Count:
      break;
    case K::ClockMinutes:
      putDouble(payload_, e.minutes);
      break;
    case K::ClockSet:
      putSigned(payload_, e.moment.seconds);
      break;
    case K::TimeScale:
      putFloat(payload_, e.x);
      break;
    case K::Screen:
      putVarint(payload_, static_cast<std::uint64_t>(e.width));
      putVarint(payload_, static_cast<std::uint64_t>(e.height));
      break;
    case K::Dump:
      putVarint(payload_, e.names.size());
      for (const std::string& n : e.names) putText(payload_, n);
      break;
  }
}

// Must give the same bytes as event() does for a Click. The depth has to be from 1 to
// kRecordingMaxDepth for the reader to take it.
void RecordingEncoder::click(const std::uint32_t* path, std::size_t depth, bool inFrame) {
  putByte(payload_, (kEventTag + static_cast<unsigned>(RecordedEvent::Kind::Click)) | (inFrame ? kInFrame : 0));
  putVarint(payload_, depth);
  for (std::size_t i = 0; i < depth; ++i) putVarint(payload_, path[i]);
}

// The view points into block_ and holds until the next takeBlock() or finish(). Call it after a
// frame's input-phase events are in, since the reader wants them in the frame's own block, and
// before the payload passes kMaxBlock.
std::string_view RecordingEncoder::takeBlock() {
  block_.clear();
  if (payload_.empty()) return {};
  closeBlock(block_, kFramesBlock, payload_.data(), payload_.size());
  payload_.clear();
  // The reader counts from zero in each block, so the first length of the next one must be written
  // whole.
  lastMicros_ = 0;
  return block_;
}

std::string RecordingEncoder::finish(const RecordingEnd& end) {
  // Records still open go out first, so the result can hold two blocks. The string copies the view
  // before block_ is used again.
  std::string out(takeBlock());
  std::string p;
  // The reader compares this with the frames it counted and refuses the recording when they
  // differ.
  putVarint(p, end.frames);
  putByte(p, end.quitHooks ? 1 : 0);
  putFixed(p, end.storeDigest, 8);
  putFixed(p, end.logDigest, 8);
  putVarint(p, end.logLines);
  closeBlock(out, kEndBlock, p);
  return out;
}

// ------------------------------------------------------------ reader

RecordingRead readRecording(std::string_view bytes) {
  RecordingRead out;
  auto fail = [&](std::string why) {
    out.recording.reset();
    out.error = std::move(why);
    return out;
  };
  if (bytes.empty()) return fail("the recording is empty");
  if (bytes.size() > kRecordingMaxBytes)
    return fail(fmt::format("the recording is larger than {} MB", kRecordingMaxBytes >> 20));
  if (bytes.size() < kRecordingMagic.size() || bytes.substr(0, kRecordingMagic.size()) != kRecordingMagic)
    return fail("not a springfling recording");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  Cursor head(data + kRecordingMagic.size(), bytes.size() - kRecordingMagic.size());
  std::uint64_t format = 0;
  if (!head.varint(format)) return fail("the recording stops short inside its header");
  if (format != kRecordingFormat)
    return fail(fmt::format("recording layout {}, this build reads layout {}", format, kRecordingFormat));

  Recording r;
  std::uint32_t pendingFirst = 0;
  // The first block follows the magic and the layout number: byte 6, with five bytes of magic and
  // one for layout 1.
  std::size_t at = kRecordingMagic.size() + head.at();
  bool haveHeader = false;
  while (at < bytes.size()) {
    // Tested before the cut-off check, so even a few stray bytes after the end block are an error
    // rather than a block cut short.
    if (r.end) return fail(fmt::format("bytes after the end block, at byte {}", at));
    // A block cut off by the end of the file: the session stopped while
    // writing it.
    if (bytes.size() - at < 9) break;
    const unsigned type = data[at];
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint64_t>(data[at + 1 + i]) << (8 * i);
    // Comes before the next cut-off check; otherwise an absurd length would pass for a recording
    // that merely stopped early.
    if (size > kMaxBlock)
      return fail(fmt::format("block {} at byte {} is damaged (its length)", r.wholeBlocks + 1, at));
    if (bytes.size() - at < 9 + size) break;
    std::uint64_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint64_t>(data[at + 5 + size + i]) << (8 * i);
    // Checked before the payload is parsed, so changed bytes are reported as such and not as some
    // odd record.
    if (crc32(data + at, 5 + size) != stored)
      return fail(fmt::format("block {} at byte {} is damaged (its checksum fails)", r.wholeBlocks + 1, at));
    Cursor c(data + at + 5, size);
    std::string why;
    // The first block must be the header, since the frames need its fps. A second header matches
    // none of the branches below and is refused as an unknown type.
    if (!haveHeader) {
      if (type != kHeaderBlock) return fail("the recording has no header");
      if (!readHeader(c, r.header, why)) return fail("the recording is damaged: " + why);
      haveHeader = true;
    } else if (type == kFramesBlock) {
      if (!readFrames(c, r, pendingFirst, why)) return fail("the recording is damaged: " + why);
    } else if (type == kEndBlock) {
      RecordingEnd e;
      unsigned hooks = 0;
      if (!c.varint(e.frames) || !c.byte(hooks) || hooks > 1 || !c.fixed(e.storeDigest, 8) ||
          !c.fixed(e.logDigest, 8) || !c.varint(e.logLines) || !c.done())
        return fail(fmt::format("the recording is damaged: its end block at byte {} is out of range", at));
      if (e.frames != r.framesTotal)
        return fail(fmt::format("the recording is damaged: its end counts {} frames, its blocks hold {}", e.frames,
                                r.framesTotal));
      e.quitHooks = hooks == 1;
      r.end = e;
    } else {
      return fail(fmt::format("block {} at byte {} is of no known type", r.wholeBlocks + 1, at));
    }
    // Reached once the block has been read in full, so wholeBytes marks the end of the last good
    // block even when a cut-off one follows.
    at += 9 + size;
    ++r.wholeBlocks;
    r.wholeBytes = at;
  }
  if (!haveHeader) return fail("the recording stops short inside its header");
  // Events after the last frame come before the end's quit notification.
  std::uint32_t covered = 0;
  // The frames' ranges follow each other without gaps, so the end of the last one is where the
  // trailing events begin. With no frames, all events are trailing.
  if (!r.frames.empty()) covered = r.frames.back().firstEvent + r.frames.back().eventCount;
  r.trailingEvent = covered;
  r.trailingCount = static_cast<std::uint32_t>(r.events.size()) - covered;
  out.recording = std::move(r);
  return out;
}

}  // namespace sf::cli
