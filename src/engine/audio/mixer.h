#pragma once
// The game's own mixer: every clip's samples are decoded once and mixed here,
// the same way on every CPU, whether the mix goes to the sound device (the
// window front end feeds it to SDL_mixer) or into a file rendered on the
// frame clock with no device at all (headless).
//
// Two buses: the music (sources with `music` set) and the effects. The music
// is ducked under loud effects; the sum passes a peak limiter whose gain
// drops at once to keep every sample at or under kCeiling (-1.4 dBFS) and
// recovers over kLimiterRelease, so the mix never reaches full scale.
// A clip sounds on at most kVoicesPerClip voices: a further one-shot of it
// fades out the oldest (a burst of twenty coins is three voices, not twenty).
// Volume changes glide over kGlide so that a mute, an unmute or a fading
// wind never clicks; before a voice's first sample is mixed they apply at
// once (a sound started and stopped, or muted, in one frame is never heard).
//
// Mixing takes no memory: the voices and the blocks are fixed arrays; a clip
// is decoded (and takes memory) the first time it plays, or at preload().

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/wav.h"
#include "engine/core/audio.h"
#include "engine/core/content.h"

namespace sf {

class SoftMixer final : public AudioOutput {
 public:
  static constexpr int kRate = 44100;  // frames per second of the mix
  static constexpr int kVoices = 32;
  static constexpr int kVoicesPerClip = 3;
  static constexpr float kCeiling = 0.85f;         // the limiter's ceiling, -1.41 dBFS
  static constexpr float kLimiterRelease = 0.15f;  // s for the gain to come most of the way back
  static constexpr float kDuckFrom = 0.12f;        // effects level (linear) above which the music ducks
  static constexpr float kDuckFloor = 0.5f;        // the music's lowest gain under effects (-6 dB)
  static constexpr float kGlide = 0.005f;          // s: volume changes and stops fade over this

  // Turns a registered clip into samples: the file's or the made bytes,
  // decoded. The default reads them (contentPath) and decodes WAV; the front
  // end installs SDL_mixer's loader.
  using Decoder = std::function<bool(const SoundClipRegistry::Entry&, PcmClip&, std::string*)>;

  SoftMixer();
  ~SoftMixer() override;
  SoftMixer(const SoftMixer&) = delete;
  SoftMixer& operator=(const SoftMixer&) = delete;

  void setDecoder(Decoder decoder) { decoder_ = std::move(decoder); }
  // Decodes every registered clip now, so that no play decodes.
  void preloadAll();
  // Decodes the clip that `clip` plays (on a looping source or not) unless
  // it was already. render() never reads the decoded clips' table, so this
  // may run while another thread renders.
  void prepare(const std::string& clip, bool looping) { load(clip, looping); }

  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  void playOneShot(AudioSource& source, const std::string& clip, float volumeScale, float pitch) override;
  void update(AudioSource& source) override;
  void forget(AudioSource& source) override;

  // Mixes the next `frames` stereo frames (left, right) into `out`. With
  // `music` and `effects`, also each bus's part of the mix (after the ducking
  // and the limiter, before rounding), one float per frame: they add up to
  // the mix.
  void render(std::int16_t* out, std::size_t frames, float* music = nullptr, float* effects = nullptr);

  // Voices now sounding (fading ones included), and of one clip.
  int voicesSounding() const;
  int voicesOf(const std::string& clip) const;
  // The limiter's gain now (1: not limiting), and the music's ducking gain.
  float limiterGain() const { return limiter_; }
  float duckGain() const { return duck_; }

 private:
  struct Voice {
    const AudioSource* source = nullptr;
    const PcmClip* clip = nullptr;
    const std::string* clipName = nullptr;  // the resolved entry's name (owned by clips_)
    double position = 0;                    // in the clip's samples
    double step = 1;                        // samples of the clip per frame of the mix
    float target = 0;                       // gain it glides to
    float gain = 0;                         // gain now
    float scale = 1;                        // the one-shot's volume scale
    bool main = false;                      // the source's own clip
    bool loop = false;
    bool music = false;
    bool stopping = false;  // gliding to silence, then free
    bool fresh = true;      // nothing of it mixed yet: a change applies at once
    std::uint64_t started = 0;
  };
  struct Loaded {
    std::string name;
    PcmClip pcm;
    bool ok = false;
  };

  const Loaded* load(const std::string& clip, bool looping);
  Voice* freeVoice();
  void start(AudioSource& source, const Loaded& clip, bool main, bool loop, float scale, float pitch);
  static float sourceGain(const AudioSource& s, float scale);

  Decoder decoder_;
  std::map<std::string, std::unique_ptr<Loaded>, std::less<>> clips_;
  std::array<Voice, kVoices> voices_{};
  std::uint64_t starts_ = 0;
  float duckEnvelope_ = 0;
  float duck_ = 1;
  float limiter_ = 1;
};

}  // namespace sf
