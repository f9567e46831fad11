/*
 * Plays sound clips in software, from a game object's play request to 16-bit stereo samples.
 * Starting a sound decodes its clip on first use, keeps it, and claims one of a fixed set of
 * voices that points into the kept samples. Rendering mixes the voices onto a music bus and an
 * effects bus, lowers the music under loud effects and limits the sum. Rendering works from values
 * copied into the voice, so a changed volume or music flag is heard only after an update call. A
 * source must be forgotten before it is destroyed.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/base/input_file.h"
#include "engine/base/log.h"

namespace sf {

namespace {

constexpr std::size_t kBlock = 64;
// Per-frame steps of the glides and envelopes (one-pole, so each reaches
// most of the way in its time).
constexpr float kGlideStep = 1.0f / (SoftMixer::kGlide * SoftMixer::kRate);
constexpr float kReleaseCoeff = 1.0f / (SoftMixer::kLimiterRelease * SoftMixer::kRate);
constexpr float kDuckAttack = 1.0f / (0.02f * SoftMixer::kRate);
constexpr float kDuckRelease = 1.0f / (0.4f * SoftMixer::kRate);
constexpr float kEnvelopeAttack = 1.0f / (0.005f * SoftMixer::kRate);
constexpr float kEnvelopeRelease = 1.0f / (0.25f * SoftMixer::kRate);

// An entry either makes its own WAV bytes or names a file. Only decode errors get a name put in
// front here; a failed read leaves its own text in `error`.
bool readAndDecode(const SoundClipRegistry::Entry& e, PcmClip& out, std::string* error) {
  SoundBytes bytes;
  if (e.make) {
    bytes = e.make();
  } else {
    // Read like every file the game is given: a regular file under the cap.
    std::optional<std::string> file = readInputFile(contentPath(e.file), error);
    if (!file) return false;
    bytes.assign(file->begin(), file->end());
  }
  std::string why;
  if (!decodeWav(bytes, out, &why)) {
    if (error) *error = (e.file.empty() ? e.name : contentPath(e.file)) + ": " + why;
    return false;
  }
  return true;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

SoftMixer::SoftMixer() : decoder_(readAndDecode) {}
SoftMixer::~SoftMixer() = default;

// The volume is clamped before scaling and the product again: volume 1.5 at scale 0.5 gives 0.5,
// not 0.75.
float SoftMixer::sourceGain(const AudioSource& s, float scale) { return clamp01(clamp01(s.volume) * scale); }

const SoftMixer::Loaded* SoftMixer::load(const std::string& clip, bool looping) {
  const SoundClipRegistry::Entry* e = soundClips().resolve(clip, looping);
  if (!e) return nullptr;
  // Keyed by the resolved entry's name, so requests that resolve to one entry share its samples.
  // Failures are kept too and not tried again.
  auto it = clips_.find(e->name);
  if (it == clips_.end()) {
    auto loaded = std::make_unique<Loaded>();
    loaded->name = e->name;
    std::string error;
    // Empty clips and zero rates count as failures because render() reads s[0] when a loop wraps,
    // and a step of 0 would never reach the end.
    loaded->ok = decoder_ && decoder_(*e, loaded->pcm, &error) && !loaded->pcm.samples.empty() && loaded->pcm.rate > 0;
    // A clip that does not load is said once and stays silent.
    if (!loaded->ok) Log::warning("Sound: cannot load the clip \"" + e->name + "\": " + error);
    it = clips_.emplace(e->name, std::move(loaded)).first;
  }
  return it->second->ok ? it->second.get() : nullptr;
}

void SoftMixer::preloadAll() {
  for (const std::string& name : soundClips().names()) load(name, false);
}

// Returns null when every voice is a source's main sound. A voice taken over is cut without a
// fade.
SoftMixer::Voice* SoftMixer::freeVoice() {
  for (Voice& v : voices_)
    if (!v.source) return &v;
  // All busy: the oldest effect one-shot gives way (the music never does).
  Voice* oldest = nullptr;
  for (Voice& v : voices_)
    if (!v.main && (!oldest || v.started < oldest->started)) oldest = &v;
  if (oldest) *oldest = Voice{};
  return oldest;
}

void SoftMixer::start(AudioSource& source, const Loaded& clip, bool main, bool loop, float scale, float pitch) {
  // Past the clip's voice limit the oldest of its voices fades out.
  int same = 0;
  Voice* oldest = nullptr;
  for (Voice& v : voices_) {
    // Comparing name addresses is enough, since each clip is loaded once. Voices already fading do
    // not count towards the limit.
    if (!v.source || v.stopping || v.clipName != &clip.name) continue;
    ++same;
    if (!oldest || v.started < oldest->started) oldest = &v;
  }
  // The retired voice holds its slot until its fade ends, so the new sound still needs another
  // one.
  if (same >= kVoicesPerClip && oldest) oldest->stopping = true;
  Voice* v = freeVoice();
  if (!v) return;
  v->source = &source;
  v->clip = &clip.pcm;
  v->clipName = &clip.name;
  v->position = 0;
  const float p = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
  // Clip samples per output frame: a clip at half of kRate and pitch 1 steps by 0.5.
  v->step = static_cast<double>(clip.pcm.rate) / kRate * static_cast<double>(p);
  v->scale = scale;
  v->target = sourceGain(source, scale);
  v->gain = v->target;  // clips start on a zero sample: no glide in
  v->main = main;
  v->loop = loop;
  v->music = source.music;
  v->stopping = false;
  v->fresh = true;
  v->started = ++starts_;
}

// The old main voice fades while the new one starts, and it stops even if the new clip cannot be
// loaded.
void SoftMixer::play(AudioSource& source) {
  stop(source);
  if (const Loaded* c = load(source.clip, source.loop)) start(source, *c, true, source.loop, 1.0f, 1.0f);
}

// One-shots of the source ring out; only its main voice is stopped.
void SoftMixer::stop(AudioSource& source) {
  for (Voice& v : voices_) {
    if (v.source != &source || !v.main) continue;
    // A fresh voice has not been rendered yet, so dropping it cannot click.
    if (v.fresh) v = Voice{};
    else v.stopping = true;
  }
}

void SoftMixer::playOneShot(AudioSource& source, const std::string& clip, float volumeScale, float pitch) {
  if (const Loaded* c = load(clip, false)) start(source, *c, false, false, volumeScale, pitch);
}

void SoftMixer::update(AudioSource& source) {
  for (Voice& v : voices_) {
    if (v.source != &source) continue;
    v.target = sourceGain(source, v.scale);
    // Nothing has been heard yet, so a volume set right after the start applies without a glide.
    if (v.fresh) v.gain = v.target;
    v.music = source.music;
  }
}

void SoftMixer::forget(AudioSource& source) {
  // The source is going: its voices go at once (nothing may read it later).
  for (Voice& v : voices_)
    if (v.source == &source) v = Voice{};
}

// Voices that are fading out still count.
int SoftMixer::voicesSounding() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.source ? 1 : 0;
  return n;
}

int SoftMixer::voicesOf(const std::string& clip) const {
  const SoundClipRegistry::Entry* e = soundClips().find(clip);
  int n = 0;
  for (const Voice& v : voices_) n += v.source && e && *v.clipName == e->name ? 1 : 0;
  return n;
}

// `out` takes 2 * frames samples; the optional bus outputs take one float per frame. Envelopes,
// ducking and limiter gain carry over between calls.
void SoftMixer::render(std::int16_t* out, std::size_t frames, float* musicOut, float* effectsOut) {
  std::array<float, kBlock> music{}, effects{};
  for (std::size_t done = 0; done < frames;) {
    // The last block may be shorter: 150 frames go as 64, 64 and 22.
    const std::size_t n = std::min(kBlock, frames - done);
    std::fill(music.begin(), music.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    std::fill(effects.begin(), effects.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    for (Voice& v : voices_) {
      if (!v.source) continue;
      float* bus = v.music ? music.data() : effects.data();
      const std::vector<std::int16_t>& s = v.clip->samples;
      const double length = static_cast<double>(s.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (v.position >= length) {
          if (!v.loop) break;
          // Subtracting keeps the fraction, so a loop stays in pitch: at length 100, position
          // 100.5 becomes 0.5.
          v.position -= length;
        }
        const auto at = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(at));
        const float a = static_cast<float>(s[at]) * PcmClip::kFromPcm;
        const float b =
            static_cast<float>(at + 1 < s.size() ? s[at + 1] : (v.loop ? s[0] : std::int16_t{0})) * PcmClip::kFromPcm;
        const float target = v.stopping ? 0.0f : v.target;
        // A straight ramp: a full change from 0 to 1 takes kGlide seconds. The last step is cut to
        // the remaining distance, so a fade lands exactly on 0 and the voice can be freed below.
        v.gain += std::clamp(target - v.gain, -kGlideStep, kGlideStep);
        // Linear interpolation: samples 0.2 and 0.6 at fraction 0.25 give 0.3.
        bus[i] += (a + (b - a) * frac) * v.gain;
        v.position += v.step;
      }
      v.fresh = false;
      if ((!v.loop && v.position >= length) || (v.stopping && v.gain <= 0.0f)) v = Voice{};
    }
    for (std::size_t i = 0; i < n; ++i) {
      // The music gives way under loud effects.
      const float level = std::fabs(effects[i]);
      // Follows the effects' level, rising in milliseconds and falling slowly, so the music does
      // not pump between the peaks of a wave.
      duckEnvelope_ += (level - duckEnvelope_) * (level > duckEnvelope_ ? kEnvelopeAttack : kEnvelopeRelease);
      const float duckTo =
          duckEnvelope_ <= kDuckFrom ? 1.0f : std::max(kDuckFloor, 1.0f - (duckEnvelope_ - kDuckFrom) * 1.5f);
      // An envelope 0.2 above kDuckFrom aims for a music gain of 0.7, or kDuckFloor if that is
      // higher. The gain drops faster than it returns.
      duck_ += (duckTo - duck_) * (duckTo < duck_ ? kDuckAttack : kDuckRelease);
      const float m = music[i] * duck_;
      const float x = m + effects[i];
      // The limiter: the gain that keeps this sample under the ceiling is
      // taken at once; above it the gain recovers slowly.
      const float ax = std::fabs(x);
      const float need = ax > kCeiling ? kCeiling / ax : 1.0f;
      // A sample at twice the ceiling halves the gain at once, with no look-ahead.
      limiter_ = std::min(need, limiter_ + (1.0f - limiter_) * kReleaseCoeff);
      // The gain already brings the sample to the ceiling; the clamp only takes off rounding.
      const float y = std::clamp(x * limiter_, -kCeiling, kCeiling);
      const auto pcm = static_cast<std::int16_t>(std::lround(y * 32767.0f));
      out[2 * (done + i)] = pcm;
      out[2 * (done + i) + 1] = pcm;
      // Taken after ducking and limiting, so the two bus outputs add up to the mix before the
      // clamp.
      if (musicOut) musicOut[done + i] = m * limiter_;
      if (effectsOut) effectsOut[done + i] = effects[i] * limiter_;
    }
    done += n;
  }
}

}  // namespace sf
