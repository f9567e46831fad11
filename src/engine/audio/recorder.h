#pragma once
// The mix rendered on the frame clock into a file, with no sound device:
// after every frame the mixer is run up to the frame's end (the frame that
// ends at t seconds of real game time leaves round(t x 44100) frames in the
// file), so the same frames give the same samples on every CPU.

#include <array>
#include <cstdint>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"

namespace sf {

class MixRecorder final : public EngineSystem {
 public:
  explicit MixRecorder(SoftMixer& mixer) : mixer_(mixer) {}

  // Starts the file at `path` (16-bit stereo PCM WAV at SoftMixer::kRate).
  // With `stems`, also each bus's part beside it: PATH's stem plus
  // ".music.wav" and ".effects.wav" (the mix less its other bus).
  bool open(const std::string& path, bool stems, std::string* error);
  void lateFrame() override;
  LatePhase latePhase() const override { return LatePhase::Last; }
  // Finishes the files; false with the first write error.
  bool close(std::string* error);

  std::uint64_t framesRendered() const { return rendered_; }

 private:
  static constexpr std::size_t kChunk = 1024;
  SoftMixer& mixer_;
  WavWriter mix_, music_, effects_;
  bool stems_ = false;
  std::uint64_t rendered_ = 0;
  std::array<std::int16_t, 2 * kChunk> pcm_{};
  std::array<std::int16_t, 2 * kChunk> stemPcm_{};
  std::array<float, kChunk> musicPart_{}, effectsPart_{};
};

// The stem file beside `path` for `bus` ("music" or "effects"): a.wav gives
// a.music.wav.
std::string stemPath(const std::string& path, const std::string& bus);

// Starts on `output` the sources of `scene` that are playing already (the
// music began at load, before the output was installed).
void startPlayingSources(Scene& scene, AudioOutput& output);

}  // namespace sf
