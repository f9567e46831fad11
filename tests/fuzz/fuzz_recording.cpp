// Session recordings: any bytes are either refused with one line, or read as
// a recording whose every value is in range, whose frames take their inputs
// in order, and whose whole blocks read again alone give the same recording
// (as a session killed at that point would leave it). Its header, written
// again, reads back the same.

#include <cmath>
#include <string>

#include "app/recording.h"
#include "fuzz_support.h"

namespace {

using sf::cli::RecordedEvent;
using sf::cli::RecordedFrame;
using sf::cli::Recording;
using sf::fuzz::check;

void checkRecording(const Recording& r) {
  const sf::cli::RecordingHeader& h = r.header;
  check(h.fps >= 1 && h.fps <= 1000, "frame rate out of range");
  check(h.screenWidth >= 16 && h.screenHeight >= 16 && h.screenWidth <= 16384 && h.screenHeight <= 16384,
        "screen out of range");
  for (std::size_t i = 1; i < h.store.size(); ++i)
    check(h.store[i - 1].first < h.store[i].first, "store keys unsorted");
  std::uint64_t frames = 0;
  std::uint32_t nextEvent = 0;
  for (const RecordedFrame& f : r.frames) {
    check(f.count >= 1, "a frame run of none");
    check(std::isfinite(f.seconds) && f.seconds >= 0.0, "frame length out of range");
    // Each frame's inputs follow the last frame's: before it, then in it.
    check(f.firstEvent == nextEvent, "frame inputs not in order");
    check(static_cast<std::uint64_t>(f.firstEvent) + f.eventCount <= r.events.size(), "frame inputs out of range");
    bool inFrame = false;
    for (std::uint32_t i = 0; i < f.eventCount; ++i) {
      const RecordedEvent& e = r.events[f.firstEvent + i];
      check(!inFrame || e.inFrame, "an input before a frame after one in it");
      inFrame = e.inFrame;
    }
    nextEvent = f.firstEvent + f.eventCount;
    frames += f.count;
  }
  check(frames == r.framesTotal, "frame count differs from the frames");
  check(r.trailingEvent == nextEvent && r.trailingEvent + r.trailingCount == r.events.size(),
        "trailing inputs out of range");
  check(std::isfinite(r.secondsTotal) && r.secondsTotal >= 0.0 && r.secondsTotal <= 1.0e7, "play out of range");
  for (const RecordedEvent& e : r.events) {
    check(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.minutes), "input value not finite");
    if (e.kind == RecordedEvent::Kind::Click) check(!e.path.empty(), "click with no path");
  }
  if (r.end) check(r.end->frames == r.framesTotal, "end counts other frames");
}

// The input with every block's checksum made good: a mutation then reaches
// the records instead of stopping at the checksum.
std::string withGoodChecksums(std::string bytes) {
  std::size_t at = sf::cli::kRecordingMagic.size() + 1;
  while (at + 9 <= bytes.size()) {
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size |= std::uint64_t{static_cast<unsigned char>(bytes[at + 1 + i])} << (8 * i);
    if (size > bytes.size() - at - 9) break;
    const std::uint32_t crc =
        sf::cli::recordingChecksum(reinterpret_cast<const unsigned char*>(bytes.data() + at), 5 + size);
    for (int i = 0; i < 4; ++i) bytes[at + 5 + size + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    at += 9 + size;
  }
  return bytes;
}

void checkBytes(const std::string& bytes) {
  const sf::cli::RecordingRead read = sf::cli::readRecording(bytes);
  if (!read.recording) {
    sf::fuzz::checkOneLine(read.error, "recording error");
    return;
  }
  const Recording& r = *read.recording;
  checkRecording(r);
  check(r.wholeBytes <= bytes.size(), "whole bytes past the end");

  // What a session killed after the last whole block leaves: the same frames.
  const sf::cli::RecordingRead whole = sf::cli::readRecording(bytes.substr(0, static_cast<std::size_t>(r.wholeBytes)));
  check(whole.recording.has_value(), "the whole blocks alone do not read: " + whole.error);
  check(whole.recording->framesTotal == r.framesTotal && whole.recording->events.size() == r.events.size() &&
            whole.recording->end.has_value() == r.end.has_value(),
        "the whole blocks alone read otherwise");

  // The header written again reads back the same.
  sf::cli::RecordingEncoder encoder;
  const sf::cli::RecordingRead again = sf::cli::readRecording(encoder.start(r.header));
  check(again.recording.has_value(), "the header written again does not read: " + again.error);
  const sf::cli::RecordingHeader& a = again.recording->header;
  const sf::cli::RecordingHeader& h = r.header;
  check(a.version == h.version && a.sceneHash == h.sceneHash && a.sceneName == h.sceneName && a.kind == h.kind &&
            a.seed == h.seed && a.start == h.start && a.fps == h.fps && a.screenWidth == h.screenWidth &&
            a.screenHeight == h.screenHeight && a.developer == h.developer && a.store == h.store,
        "the header written again reads otherwise");
  check(!again.recording->end && again.recording->frames.empty(), "a header alone reads with frames");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = sf::fuzz::text(data, size);
  checkBytes(bytes);
  checkBytes(withGoodChecksums(bytes));
  return 0;
}
