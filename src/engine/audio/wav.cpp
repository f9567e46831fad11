/*
 * Converts between 16-bit PCM WAV bytes and samples. Reading walks the chunks of a buffer in
 * memory until it meets the sound data, folding stereo to mono. Writing goes straight to disk:
 * open() puts down a header with empty sizes, write() appends frames and counts them, and close()
 * seeks back to fill the sizes in from that count. The writer holds on to its first write error,
 * which stops further output and makes close() fail.
 */
#include "engine/audio/wav.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace sf {

namespace {

// Assembled byte by byte, so the result doesn't depend on the CPU's byte order or on alignment.
// The caller must have checked that four bytes exist at `at`.
std::uint32_t u32(const SoundBytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16(const SoundBytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

void putU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// A chunk's four-letter tag, without its string's terminating zero.
void putTag(std::uint8_t* p, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(tag[i]);
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

constexpr std::size_t kHeaderBytes = 44;

}  // namespace

bool decodeWav(const SoundBytes& b, PcmClip& out, std::string* error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = u32(b, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps `body` within the buffer, so this subtraction can't wrap, whereas
    // adding a huge `size` to `body` might.
    if (size > b.size() - body) return fail(error, "a chunk runs past the end of the file");
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16) return fail(error, "the format chunk is too short");
      if (u16(b, body) != 1) return fail(error, "not PCM (only 16-bit PCM is read)");
      channels = u16(b, body + 2);
      // Capped before the cast, as a rate above the int range would otherwise turn negative.
      rate = static_cast<int>(std::min<std::uint32_t>(u32(b, body + 4), 1u << 20));
      bits = u16(b, body + 14);
      if (bits != 16 || (channels != 1 && channels != 2) || rate < 8000)
        return fail(error, "only 16-bit mono or stereo at 8 kHz or more is read");
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!haveFormat) return fail(error, "the data comes before the format");
      // Whole frames only: 10 bytes of stereo give 2 frames and the last 2 bytes are dropped.
      // `channels` can't be zero here, since the format was checked first.
      const std::size_t frames = size / (2u * static_cast<std::size_t>(channels));
      out.rate = rate;
      out.samples.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t p = body + i * 2u * static_cast<std::size_t>(channels);
        int s = static_cast<std::int16_t>(u16(b, p));
        // The sum is made in int, so two full-scale samples don't overflow. The shift rounds down:
        // -3 and 0 give -2.
        if (channels == 2) s = (s + static_cast<std::int16_t>(u16(b, p + 2))) >> 1;
        out.samples[i] = static_cast<std::int16_t>(s);
      }
      return true;
    }
    // Chunks are padded to an even length that `size` leaves out: a 5-byte body at 20 puts the
    // next chunk at 26.
    at = body + size + (size & 1u);
  }
  return fail(error, "no sound data in the file");
}

WavWriter::~WavWriter() { close(nullptr); }

bool WavWriter::open(const std::string& path, int rate, std::string* error) {
  // Finishes a file still open from before; its error, if any, is dropped.
  close(nullptr);
  path_ = path;
  error_.clear();
  frames_ = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::uint8_t h[kHeaderBytes] = {};
  putTag(h, "RIFF");
  putTag(h + 8, "WAVE");
  putTag(h + 12, "fmt ");
  putU32(h + 16, 16);
  putU16(h + 20, 1);
  putU16(h + 22, 2);
  putU32(h + 24, static_cast<std::uint32_t>(rate));
  putU32(h + 28, static_cast<std::uint32_t>(rate) * 4u);
  putU16(h + 32, 4);
  putU16(h + 34, 16);
  putTag(h + 36, "data");
  // A failure here still returns true: the error is kept, write() then skips its work and close()
  // reports it.
  if (std::fwrite(h, 1, kHeaderBytes, file_) != kHeaderBytes)
    error_ = "cannot write " + path + ": " + std::strerror(errno);
  return true;
}

void WavWriter::write(const std::int16_t* interleaved, std::size_t frames) {
  if (!file_ || !error_.empty() || frames == 0) return;
  // Samples pass through a small stack buffer, 256 frames at a time, to be stored low byte first
  // on every CPU without taking heap memory.
  std::uint8_t buf[4 * 256];
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t n = std::min<std::size_t>(256, frames - done);
    for (std::size_t i = 0; i < 2 * n; ++i) putU16(buf + 2 * i, static_cast<std::uint16_t>(interleaved[2 * done + i]));
    if (std::fwrite(buf, 4, n, file_) != n) {
      error_ = "cannot write " + path_ + ": " + std::strerror(errno);
      return;
    }
    done += n;
  }
  frames_ += frames;
}

bool WavWriter::close(std::string* error) {
  // Already closed or never opened: the stored error is given again, so a repeated close() has the
  // same answer.
  if (!file_) {
    if (!error_.empty() && error) *error = error_;
    return error_.empty();
  }
  // The data's size in the header; a file past the 4 GB a WAV can hold is an error.
  const std::uint64_t bytes = frames_ * 4u;
  // The header's own bytes are set aside too, so the sum below fits 32 bits. At 44100 Hz the limit
  // is reached after about 6.7 hours.
  if (error_.empty() && bytes > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes)
    error_ = path_ + ": the mix is too long for a WAV file";
  if (error_.empty()) {
    std::uint8_t v[4];
    // The RIFF size at offset 4 leaves out the first 8 bytes, the data size at offset 40 counts
    // samples alone: 1000 frames give 4036 and 4000.
    putU32(v, static_cast<std::uint32_t>(bytes + kHeaderBytes - 8));
    bool ok = std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(v, 1, 4, file_) == 4;
    putU32(v, static_cast<std::uint32_t>(bytes));
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(v, 1, 4, file_) == 4;
    if (!ok) error_ = "cannot write " + path_ + ": " + std::strerror(errno);
  }
  // Closing flushes what is still buffered, so a full disk may show only now. The stream is gone
  // even on failure, hence the pointer is cleared either way.
  if (std::fclose(file_) != 0 && error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(errno);
  file_ = nullptr;
  if (!error_.empty()) {
    if (error) *error = error_;
    return false;
  }
  return true;
}

}  // namespace sf
