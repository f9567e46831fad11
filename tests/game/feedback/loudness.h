#pragma once
// Level measures of a mono clip, as a mastering engineer reads them:
//   integrated loudness in LUFS (ITU-R BS.1770-4: K-weighting, 400 ms blocks
//   overlapping by 75 %, the absolute gate at -70 LUFS and the relative gate
//   10 LU below the first mean),
//   sample peak in dBFS, the count of clipped samples (at full scale),
//   and the loop seam: how far the last sample and slope stand from the
//   first ones, as a share of full scale.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace sf::test {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;
  double step(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two K-weighting stages (a high shelf for the head, then the RLB high
// pass), designed for any sample rate from their analogue prototypes.
inline std::vector<double> kWeighted(const std::vector<double>& x, double rate) {
  const double pi = 3.14159265358979323846;
  double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(pi * f0 / rate);
  double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  f0 = 38.13547087602444;
  q = 0.5003270373238773;
  k = std::tan(pi * f0 / rate);
  a0 = 1.0 + k / q + k * k;
  Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = highPass.step(shelf.step(x[i]));
  return y;
}

// Integrated loudness in LUFS; -inf for a clip shorter than one block or silent.
inline double integratedLufs(const std::vector<double>& x, double rate) {
  const std::vector<double> y = kWeighted(x, rate);
  const auto block = static_cast<std::size_t>(std::lround(0.4 * rate));
  const auto hop = static_cast<std::size_t>(std::lround(0.1 * rate));
  std::vector<double> power;
  for (std::size_t s = 0; s + block <= y.size(); s += hop) {
    double sum = 0;
    for (std::size_t i = s; i < s + block; ++i) sum += y[i] * y[i];
    power.push_back(sum / static_cast<double>(block));
  }
  auto loudness = [](double p) { return -0.691 + 10.0 * std::log10(p); };
  auto gatedMean = [&](double gate) {
    double sum = 0;
    std::size_t n = 0;
    for (double p : power)
      if (p > 0 && loudness(p) > gate) {
        sum += p;
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return -std::numeric_limits<double>::infinity();
  const double relative = gatedMean(loudness(absolute) - 10.0);
  return relative > 0 ? loudness(relative) : -std::numeric_limits<double>::infinity();
}

// Loudness of the whole clip as one block (for clips shorter than a block).
inline double ungatedLufs(const std::vector<double>& x, double rate) {
  const std::vector<double> y = kWeighted(x, rate);
  double sum = 0;
  for (double v : y) sum += v * v;
  return y.empty() || sum <= 0 ? -std::numeric_limits<double>::infinity()
                               : -0.691 + 10.0 * std::log10(sum / static_cast<double>(y.size()));
}

inline double peakDbfs(const std::vector<double>& x) {
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  return peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

// Samples of 16-bit PCM at the end of the scale (the mark of a clipped sound).
inline std::size_t clippedSamples(const std::vector<std::int16_t>& pcm) {
  return static_cast<std::size_t>(
      std::count_if(pcm.begin(), pcm.end(), [](std::int16_t s) { return s >= 32767 || s <= -32767; }));
}

// Where a loop goes from its last sample back to its first: the jump in
// value beyond what the slope before the seam carries on to, and the change
// of slope across the seam (both as shares of full scale). A smooth curve
// has both near zero; a click shows as a large one.
struct Seam {
  double valueJump = 0;
  double slopeJump = 0;
};
inline Seam loopSeam(const std::vector<double>& x) {
  Seam s;
  const std::size_t n = x.size();
  if (n < 3) return s;
  const double before = x[n - 1] - x[n - 2];
  const double across = x[0] - x[n - 1];
  const double after = x[1] - x[0];
  s.valueJump = std::fabs(across - before);
  s.slopeJump = std::fabs(after - across);
  return s;
}

}  // namespace sf::test
