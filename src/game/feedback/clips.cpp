// The game's sounds, composed in code (there are no sound files):
//   "music"  a short looping tune (about 9.6 s; "bgm" is the same clip)
//   "click"  a button tick
//   "impact" a soft thump for landings and hits
//   "coin"   a two-note chime
//   "whoosh" a rising rush of air for the launch
// Each is a mono 16-bit WAV at 22.05 kHz; the same name always gives the same
// bytes. A misspelt clip plays the music on a looping source and the click
// otherwise, so a scene with a wrong name still makes a sound.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/content.h"
#include "game/feedback/register.h"

namespace sf::game {

namespace {

constexpr int kSampleRate = 22050;
constexpr double kTau = 6.283185307179586;
// The music's gain from its composed level to kMusicLoudnessLufs.
constexpr double kMusicGain = 2.05;

// A tiny deterministic noise source.
struct Noise {
  std::uint32_t state = 0x12345678u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
  }
};

double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Samples in [-1, 1] as a WAV file.
SoundBytes toWav(const std::vector<double>& samples) {
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
  return encodeWav(kSampleRate, pcm);
}

// A rise from nothing over `seconds` (a quarter sine squared): its value and
// slope both start at zero, so a sound begins without a click.
double fadeIn(double t, double seconds) {
  if (t >= seconds) return 1.0;
  double s = std::sin(kTau / 4 * std::max(0.0, t) / seconds);
  return s * s;
}

// An effect as it is played: faded in and out over 5 ms, so that both ends
// are silent, then scaled so that its peak stands at kEffectPeakDbfs.
std::vector<double> asEffect(std::vector<double> buf) {
  const double edge = 0.005;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double left = static_cast<double>(buf.size() - 1 - i) / kSampleRate;
    buf[i] *= fadeIn(t, edge) * fadeIn(left, edge);
  }
  double peak = 0;
  for (double v : buf) peak = std::max(peak, std::fabs(v));
  if (peak > 0) {
    const double gain = std::pow(10.0, kEffectPeakDbfs / 20.0) / peak;
    for (double& v : buf) v *= gain;
  }
  return buf;
}

std::vector<double> silence(double seconds) {
  return std::vector<double>(static_cast<std::size_t>(seconds * kSampleRate), 0.0);
}

// Adds a plucked tone: a few harmonics under an exponential decay.
void pluck(std::vector<double>& buf, double start, double length, double hz, double gain, double decay) {
  auto s0 = static_cast<std::size_t>(start * kSampleRate);
  auto len = static_cast<std::size_t>(length * kSampleRate);
  for (std::size_t i = 0; i < len && s0 + i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double env = std::exp(-t * decay) * fadeIn(t, 0.004);
    double tail = std::min(1.0, (length - t) * 40.0);  // no click at the end
    double v = std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * 2 * hz * t) + 0.12 * std::sin(kTau * 3 * hz * t);
    buf[s0 + i] += gain * env * tail * v;
  }
}

std::vector<double> music() {
  // 120 bpm, 4 bars of 4 beats, I-V-vi-IV in C major, looped seamlessly.
  const double beat = 0.6;
  std::vector<double> buf = silence(beat * 16);
  const int chords[4][3] = {{-9, -5, -2}, {-2, 2, 5}, {0, 3, 7}, {-4, 0, 3}};  // C, G, Am, F (A4 = 0)
  const int bass[4] = {-21, -14, -12, -16};
  const int melody[16] = {3, 7, 10, 7, 5, 2, 5, 10, 7, 3, 0, 3, 0, 3, 7, 5};
  for (int bar = 0; bar < 4; ++bar) {
    double t0 = bar * 4 * beat;
    for (int b = 0; b < 4; ++b) {
      pluck(buf, t0 + b * beat, beat * 0.95, noteHz(bass[bar]), 0.22, 5.0);
      for (int k = 0; k < 3; ++k) pluck(buf, t0 + b * beat + beat / 2, beat * 0.45, noteHz(chords[bar][k]), 0.06, 9.0);
    }
    for (int b = 0; b < 4; ++b) pluck(buf, t0 + b * beat, beat * 0.9, noteHz(melody[bar * 4 + b] + 12), 0.12, 4.0);
  }
  // Every note has died away before the end, and each begins from silence
  // with no slope, so the loop's seam is smooth; the level is set for
  // kMusicLoudnessLufs (the clip-level test measures it).
  for (double& s : buf) s *= kMusicGain;
  return buf;
}

std::vector<double> click() {
  std::vector<double> buf = silence(0.06);
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    buf[i] = std::exp(-t * 90.0) * std::sin(kTau * 1800.0 * t) * fadeIn(t, 0.0005);
  }
  return buf;
}

std::vector<double> impact() {
  std::vector<double> buf = silence(0.35);
  Noise noise;
  double low = 0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    low += (noise.next() - low) * 0.08;
    double hz = 90.0 * std::exp(-t * 6.0) + 40.0;
    buf[i] = std::exp(-t * 14.0) * (0.8 * std::sin(kTau * hz * t) + 0.9 * low) * fadeIn(t, 0.001);
  }
  return buf;
}

std::vector<double> coin() {
  std::vector<double> buf = silence(0.45);
  pluck(buf, 0.0, 0.09, noteHz(14), 0.45, 20.0);  // B5
  pluck(buf, 0.08, 0.37, noteHz(19), 0.45, 8.0);  // E6
  return buf;
}

std::vector<double> whoosh() {
  std::vector<double> buf = silence(0.8);
  Noise noise;
  double lp = 0, lp2 = 0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double cutoff = 0.02 + 0.25 * (t / 0.8);  // opens as it rises
    lp += (noise.next() - lp) * cutoff;
    lp2 += (lp - lp2) * cutoff;
    double env = std::sin(3.141592653589793 * std::min(1.0, t / 0.8));
    buf[i] = 1.6 * env * env * lp2;
  }
  return buf;
}

}  // namespace

void registerFeedbackClips() {
  SoundClipRegistry& clips = soundClips();
  clips.add("music", [] { return toWav(music()); });
  clips.alias("bgm", "music");
  clips.add("click", [] { return toWav(asEffect(click())); });
  clips.add("impact", [] { return toWav(asEffect(impact())); });
  clips.add("coin", [] { return toWav(asEffect(coin())); });
  clips.add("whoosh", [] { return toWav(asEffect(whoosh())); });
  clips.setFallbacks("music", "click");
}

}  // namespace sf::game
