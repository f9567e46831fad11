/*
 * Runs the mixer on game time and streams its output to a WAV file, with two optional files for
 * the separate buses. A successful open() must come first; each lateFrame() then renders up to the
 * current time, and close() completes the files and reports write errors, which the frame loop
 * doesn't check.
 */
#include "engine/audio/recorder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace sf {

std::string stemPath(const std::string& path, const std::string& bus) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot counts only after the last slash: "a.b/c" has no extension and gives "a.b/c.music.wav".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + "." + bus + ".wav";
}

bool MixRecorder::open(const std::string& path, bool stems, std::string* error) {
  rendered_ = 0;
  stems_ = stems;
  if (!mix_.open(path, SoftMixer::kRate, error)) return false;
  if (stems && (!music_.open(stemPath(path, "music"), SoftMixer::kRate, error) ||
                !effects_.open(stemPath(path, "effects"), SoftMixer::kRate, error))) {
    // With the mix closed again, lateFrame() does nothing. Passing nullptr keeps the reason the
    // failed open stored in `error`.
    mix_.close(nullptr);
    music_.close(nullptr);
    return false;
  }
  return true;
}

void MixRecorder::lateFrame() {
  if (!mix_.isOpen()) return;
  const double t = std::max(0.0, time().unscaledTime);
  // The target is a total since time zero, not a per-frame amount, so rounding never builds up: at
  // 144 frames a second the first frame ends at 306 and the third at 919.
  const auto want = static_cast<std::uint64_t>(std::llround(t * SoftMixer::kRate));
  auto toPcm = [this](const float* part, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto s = static_cast<std::int16_t>(std::lround(std::clamp(part[i], -1.0f, 1.0f) * 32767.0f));
      stemPcm_[2 * i] = s;
      stemPcm_[2 * i + 1] = s;
    }
  };
  while (rendered_ < want) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, want - rendered_));
    if (stems_) {
      mixer_.render(pcm_.data(), n, musicPart_.data(), effectsPart_.data());
      toPcm(musicPart_.data(), n);
      music_.write(stemPcm_.data(), n);
      toPcm(effectsPart_.data(), n);
      effects_.write(stemPcm_.data(), n);
    } else {
      mixer_.render(pcm_.data(), n);
    }
    mix_.write(pcm_.data(), n);
    rendered_ += n;
  }
}

bool MixRecorder::close(std::string* error) {
  std::string first;
  bool ok = mix_.close(&first);
  if (stems_) {
    std::string e;
    // close() stands before `ok` in the test, so it runs even after an earlier failure.
    if (!music_.close(&e) && ok) ok = false, first = e;
    if (!effects_.close(&e) && ok) ok = false, first = e;
  }
  if (!ok && error) *error = first;
  return ok;
}

void startPlayingSources(Scene& scene, AudioOutput& output) {
  for (AudioSource* s : scene.findComponents<AudioSource>(false))
    if (s->isPlaying()) output.play(*s);
}

}  // namespace sf
