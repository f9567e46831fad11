#pragma once
// Legibility of a label in a drawn frame, by WCAG 2's contrast ratio
// (L1 + 0.05) / (L2 + 0.05) of relative luminances (sRGB decoded, then
// 0.2126 R + 0.7152 G + 0.0722 B). Four frames of the same moment tell the
// label's pixels apart: `shown` as it is, `white` and `black` with its
// letters in those colours (the pixels that change are the letters),
// `hidden` without the label. The letters' luminance is set against the pixels just round
// them (one to three pixels out, clear of any letter coverage): the outline
// or plate where the label has one, else what is behind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sf::test {

inline double srgbToLinear(double c8) {
  const double c = c8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double relativeLuminance(const std::uint8_t* rgb) {
  return 0.2126 * srgbToLinear(rgb[0]) + 0.7152 * srgbToLinear(rgb[1]) + 0.0722 * srgbToLinear(rgb[2]);
}
inline double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct LabelContrast {
  int letterPixels = 0;    // fully covered letter pixels found
  double letters = 0;      // their median luminance
  double edge = 0;         // median luminance of the pixels round them
  double behind = 0;       // median luminance of the frame without the label, under the letters
  double ratio = 0;        // letters against edge
  double ratioBehind = 0;  // letters against what is behind (no outline counted)
  double ringBehind = 0;   // the pixels round the letters against what is behind them
};

// RGBA frames of `width` columns, rows from the top; the box [x0, x1) x [y0, y1).
inline LabelContrast measureLabel(const std::vector<std::uint8_t>& shown, const std::vector<std::uint8_t>& white,
                                  const std::vector<std::uint8_t>& black, const std::vector<std::uint8_t>& hidden,
                                  int width, int height, int x0, int y0, int x1, int y1) {
  LabelContrast out;
  const int pad = 4;
  x0 = std::max(0, x0 - pad);
  y0 = std::max(0, y0 - pad);
  x1 = std::min(width, x1 + pad);
  y1 = std::min(height, y1 + pad);
  if (x1 <= x0 || y1 <= y0) return out;
  const int w = x1 - x0, h = y1 - y0;
  auto index = [&](int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  };
  std::vector<int> change(static_cast<std::size_t>(w * h), 0);
  int most = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = index(x, y);
      int d = 0;
      for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(white[i + static_cast<std::size_t>(c)] - black[i + static_cast<std::size_t>(c)]));
      change[static_cast<std::size_t>((y - y0) * w + (x - x0))] = d;
      most = std::max(most, d);
    }
  if (most < 16) return out;
  // Letters: pixels that change almost fully; touched: any letter coverage.
  auto at = [&](int x, int y) { return change[static_cast<std::size_t>(y * w + x)]; };
  auto letter = [&](int x, int y) { return at(x, y) * 10 >= most * 8; };
  auto touched = [&](int x, int y) { return at(x, y) * 10 > most; };
  std::vector<double> letters, edge, behind, behindEdge;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = index(x + x0, y + y0);
      if (letter(x, y)) {
        letters.push_back(relativeLuminance(&shown[i]));
        behind.push_back(relativeLuminance(&hidden[i]));
        continue;
      }
      if (touched(x, y)) continue;
      bool near = false;
      for (int dy = -3; dy <= 3 && !near; ++dy)
        for (int dx = -3; dx <= 3 && !near; ++dx) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < w && v < h && letter(u, v);
        }
      if (near) {
        edge.push_back(relativeLuminance(&shown[i]));
        behindEdge.push_back(relativeLuminance(&hidden[i]));
      }
    }
  if (letters.empty() || edge.empty()) return out;
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  out.letterPixels = static_cast<int>(letters.size());
  out.letters = median(letters);
  out.edge = median(edge);
  out.behind = median(behind);
  out.ratio = contrastRatio(out.letters, out.edge);
  out.ratioBehind = contrastRatio(out.letters, out.behind);
  out.ringBehind = contrastRatio(out.edge, median(behindEdge));
  return out;
}

}  // namespace sf::test
