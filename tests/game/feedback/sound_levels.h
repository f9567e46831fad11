#pragma once
// Reading 16-bit PCM WAV files back, and their levels: sample peak, full-
// scale samples and, with libebur128 (EBU R128), integrated loudness and the
// loudest 400 ms.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if SF_HAVE_EBUR128
#include <ebur128.h>
#endif

namespace sf::test {

struct Wav {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> pcm;  // interleaved
  std::string error;              // why it could not be read ("" when read)
};

// Reads a canonical 16-bit PCM WAV (chunks before "data" skipped).
inline Wav readWav(const std::string& path) {
  Wav w;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") {
    w.error = path + ": not a RIFF file";
    return w;
  }
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    const std::size_t size = u32(at + 4);
    if (id == "fmt ") {
      if (u16(at + 8) != 1 || u16(at + 22) != 16) w.error = path + ": not 16-bit PCM";
      w.channels = static_cast<int>(u16(at + 10));
      w.rate = static_cast<int>(u32(at + 12));
    } else if (id == "data") {
      if (at + 8 + size > b.size()) w.error = path + ": the data runs past the end";
      for (std::size_t i = at + 8; i + 1 < std::min(b.size(), at + 8 + size); i += 2)
        w.pcm.push_back(static_cast<std::int16_t>(u16(i)));
      return w;
    }
    at += 8 + size + (size & 1u);
  }
  w.error = path + ": no data chunk";
  return w;
}

inline double peakDbfs(const std::vector<std::int16_t>& pcm) {
  int peak = 0;
  for (std::int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak == 0 ? -INFINITY : 20.0 * std::log10(peak / 32768.0);
}

// Samples at either end of the 16-bit scale.
inline std::size_t fullScaleSamples(const std::vector<std::int16_t>& pcm) {
  return static_cast<std::size_t>(
      std::count_if(pcm.begin(), pcm.end(), [](std::int16_t s) { return s == 32767 || s == -32768; }));
}

#if SF_HAVE_EBUR128
struct Loudness {
  double integrated = -INFINITY;  // LUFS, gated as R128 says
  double loudest400ms = -INFINITY;
};

// The R128 figures of `w`; with `pad` seconds of silence on both sides
// (a clip shorter than a block is then heard in a whole one).
inline Loudness measure(const Wav& w, double pad = 0.0) {
  Loudness out;
  ebur128_state* st = ebur128_init(static_cast<unsigned>(w.channels), static_cast<unsigned long>(w.rate),
                                   EBUR128_MODE_I | EBUR128_MODE_M);
  if (!st) return out;
  const std::size_t padFrames = static_cast<std::size_t>(pad * w.rate);
  std::vector<std::int16_t> all(padFrames * static_cast<std::size_t>(w.channels), 0);
  all.insert(all.end(), w.pcm.begin(), w.pcm.end());
  all.insert(all.end(), padFrames * static_cast<std::size_t>(w.channels), 0);
  // Fed 100 ms at a time: the momentary loudness after each is one block.
  const std::size_t step = static_cast<std::size_t>(w.rate / 10);
  const std::size_t frames = all.size() / static_cast<std::size_t>(w.channels);
  for (std::size_t f = 0; f < frames; f += step) {
    const std::size_t n = std::min(step, frames - f);
    ebur128_add_frames_short(st, all.data() + f * static_cast<std::size_t>(w.channels), n);
    double m = -INFINITY;
    if (f + n >= static_cast<std::size_t>(0.4 * w.rate) && ebur128_loudness_momentary(st, &m) == EBUR128_SUCCESS)
      out.loudest400ms = std::max(out.loudest400ms, m);
  }
  double i = -INFINITY;
  if (ebur128_loudness_global(st, &i) == EBUR128_SUCCESS) out.integrated = i;
  ebur128_destroy(&st);
  return out;
}
#endif

}  // namespace sf::test
