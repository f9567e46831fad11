/*
 * Computes each sound from formulas and returns it as a WAV file in memory. synthesizeClip()
 * settles the name, runs the matching generator to fill a buffer of doubles with full scale at 1,
 * and has toWav() turn that into 16-bit samples. The tune and the chime are sums of pluck() notes;
 * the others shape a sine, filtered noise or both, sample by sample. Nothing is kept between
 * calls, so a clip is computed anew each time.
 */
#include "engine/frontend/clips.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sf::frontend {

namespace {

constexpr double kTau = 6.283185307179586;

// A tiny deterministic noise source.
struct Noise {
  // Must not be zero, or every shift and xor would give zero again. The fixed seed makes each run
  // of the noise the same.
  std::uint32_t state = 0x12345678u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
  }
};

// Twelve semitones double the pitch: 0 gives 440 Hz, 12 gives 880 and -12 gives 220.
double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

std::vector<std::uint8_t> toWav(const std::vector<double>& samples) {
  auto n = static_cast<std::uint32_t>(samples.size());
  std::vector<std::uint8_t> out(44 + n * 2);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(out.data(), "RIFF", 4);
  // The RIFF size leaves out the file's first 8 bytes: 44 - 8 = 36, plus two bytes a sample.
  put32(4, 36 + n * 2);
  std::memcpy(out.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, kClipSampleRate);
  put32(28, kClipSampleRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(out.data() + 36, "data", 4);
  put32(40, n * 2);
  for (std::uint32_t i = 0; i < n; ++i) {
    double s = std::clamp(samples[i], -1.0, 1.0);
    // Clamped first, so the result stays within 32000 either way and fits 16 bits; -1 becomes
    // -32000, stored low byte first as 00 83.
    auto v = static_cast<std::int16_t>(std::lround(s * 32000.0));
    put16(44 + i * 2, static_cast<std::uint16_t>(v));
  }
  return out;
}

std::vector<double> silence(double seconds) {
  return std::vector<double>(static_cast<std::size_t>(seconds * kClipSampleRate), 0.0);
}

// Adds a plucked tone: a few harmonics under an exponential decay.
void pluck(std::vector<double>& buf, double start, double length, double hz, double gain, double decay) {
  auto s0 = static_cast<std::size_t>(start * kClipSampleRate);
  auto len = static_cast<std::size_t>(length * kClipSampleRate);
  for (std::size_t i = 0; i < len && s0 + i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kClipSampleRate;
    // The second factor rises from 0 to 1 over 2.5 ms, so the note starts without a jump.
    double env = std::exp(-t * decay) * std::min(1.0, t * 400.0);
    double tail = std::min(1.0, (length - t) * 40.0);  // no click at the end
    double v = std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * 2 * hz * t) + 0.12 * std::sin(kTau * 3 * hz * t);
    buf[s0 + i] += gain * env * tail * v;
  }
}

std::vector<double> music() {
  // 120 bpm, 4 bars of 4 beats, I-V-vi-IV in C major, looped seamlessly.
  const double beat = 0.6;
  // 16 beats of 0.6 s make 9.6 s. Every note below ends inside its own beat, so none is cut off
  // where the loop joins.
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
  // tanh bends loud sums over smoothly and holds the result within 0.8, short of the clamp in
  // toWav().
  for (double& s : buf) s = std::tanh(s * 1.2) * 0.8;
  return buf;
}

std::vector<double> click() {
  std::vector<double> buf = silence(0.06);
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kClipSampleRate;
    buf[i] = 0.7 * std::exp(-t * 90.0) * std::sin(kTau * 1800.0 * t) * std::min(1.0, t * 2000.0);
  }
  return buf;
}

std::vector<double> impact() {
  std::vector<double> buf = silence(0.35);
  Noise noise;
  double low = 0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kClipSampleRate;
    // A one-pole low-pass: low moves 8% of the way to each new noise value, which leaves the
    // rumble.
    low += (noise.next() - low) * 0.08;
    double hz = 90.0 * std::exp(-t * 6.0) + 40.0;
    buf[i] = std::exp(-t * 14.0) * (0.8 * std::sin(kTau * hz * t) + 0.9 * low) * std::min(1.0, t * 1500.0);
  }
  return buf;
}

std::vector<double> coin() {
  std::vector<double> buf = silence(0.45);
  pluck(buf, 0.0, 0.09, noteHz(14), 0.45, 20.0);   // B5
  pluck(buf, 0.08, 0.37, noteHz(19), 0.45, 8.0);   // E6
  return buf;
}

std::vector<double> whoosh() {
  std::vector<double> buf = silence(0.8);
  Noise noise;
  double lp = 0, lp2 = 0;
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double t = static_cast<double>(i) / kClipSampleRate;
    double cutoff = 0.02 + 0.25 * (t / 0.8);  // opens as it rises
    lp += (noise.next() - lp) * cutoff;
    lp2 += (lp - lp2) * cutoff;
    // Squared below, this half sine is 0 at both ends and 1 at 0.4 s.
    double env = std::sin(3.141592653589793 * std::min(1.0, t / 0.8));
    buf[i] = 1.6 * env * env * lp2;
  }
  return buf;
}

}  // namespace

// The result views a string literal, not `name`, so it stays valid after the argument is gone.
std::string_view canonicalClipName(std::string_view name) {
  if (name == "music" || name == "bgm") return "music";
  for (std::string_view n : {"click", "impact", "coin", "whoosh"})
    if (name == n) return n;
  return "";
}

std::vector<std::uint8_t> synthesizeClip(std::string_view name) {
  std::string_view c = canonicalClipName(name);
  if (c == "music") return toWav(music());
  if (c == "click") return toWav(click());
  if (c == "impact") return toWav(impact());
  if (c == "coin") return toWav(coin());
  if (c == "whoosh") return toWav(whoosh());
  return {};
}

}  // namespace sf::frontend
