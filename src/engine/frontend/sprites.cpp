#include "engine/frontend/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sf::frontend {

namespace {

constexpr float kPi = 3.14159265f;

struct Rgba {
  float r, g, b, a;
};

// Paints a picture from a function of the pixel centre in [-1, 1]^2 (y up)
// returning colour and coverage; coverage is supersampled 4x4.
SpritePicture paint(int size, const std::function<Rgba(float, float)>& fn, int border = 0) {
  SpritePicture p;
  p.width = p.height = size;
  p.border = border;
  p.rgba.resize(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float u = ((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4) / static_cast<float>(size)) * 2 - 1;
          float v = 1 - ((static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4) / static_cast<float>(size)) * 2;
          Rgba c = fn(u, v);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      auto i = static_cast<std::size_t>((y * size + x) * 4);
      auto to8 = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
      if (a > 0) {
        p.rgba[i] = to8(r / a);
        p.rgba[i + 1] = to8(g / a);
        p.rgba[i + 2] = to8(b / a);
      }
      p.rgba[i + 3] = to8(a / 16);
    }
  return p;
}

float roundedBox(float u, float v, float half, float radius) {
  float qx = std::fabs(u) - (half - radius), qy = std::fabs(v) - (half - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float starDistance(float u, float v, float outer, float inner) {
  // Inside test of a five-pointed star by angle: radius limit between points.
  float ang = std::atan2(u, v);
  float sector = 2 * kPi / 5;
  float t = std::fmod(std::fabs(ang) + sector / 2, sector) - sector / 2;
  float k = std::fabs(t) / (sector / 2);
  float limit = outer + (inner - outer) * k;
  return std::sqrt(u * u + v * v) - limit;
}

Rgba white(bool inside) { return {1, 1, 1, inside ? 1.0f : 0.0f}; }

bool speaker(float u, float v) {
  bool body = u > -0.75f && u < -0.35f && std::fabs(v) < 0.25f;
  bool cone = u >= -0.35f && u < 0.05f && std::fabs(v) < 0.25f + (u + 0.35f) * 1.2f;
  return body || cone;
}

bool phone(float u, float v) {
  float d = roundedBox(u / 0.55f, v, 0.8f, 0.15f);
  bool frame = d < 0 && !(std::fabs(u) < 0.25f && v > -0.5f && v < 0.6f);
  return frame;
}

}  // namespace

std::optional<SpritePicture> buildSprite(std::string_view name) {
  if (name == "white") return paint(4, [](float, float) { return Rgba{1, 1, 1, 1}; });
  if (name == "shadow")
    return paint(32, [](float u, float v) {
      float r2 = std::min(1.0f, u * u + v * v);
      return Rgba{0, 0, 0, (1 - r2) * (1 - r2)};
    });
  if (name == "particle")
    return paint(32, [](float u, float v) {
      // A bright core fading softly to the edge.
      float r = std::min(1.0f, std::sqrt(u * u + v * v));
      float a = r < 0.35f ? 1.0f : 1.0f - (r - 0.35f) / 0.65f;
      return Rgba{1, 1, 1, a * a * (3 - 2 * a)};
    });
  if (name == "circle")
    return paint(64, [](float u, float v) { return white(u * u + v * v < 0.96f); });
  if (name == "panel")
    return paint(64, [](float u, float v) { return white(roundedBox(u, v, 1.0f, 0.45f) < 0); }, 24);
  if (name == "button")
    return paint(64, [](float u, float v) {
      if (roundedBox(u, v, 1.0f, 0.5f) >= 0) return Rgba{1, 1, 1, 0};
      // A lower lip a little darker gives the button some depth.
      float shade = roundedBox(u, v + 0.14f, 1.0f, 0.5f) < 0 && v > -0.7f ? 1.0f : 0.78f;
      return Rgba{shade, shade, shade, 1};
    }, 24);
  if (name == "bar")
    return paint(32, [](float u, float v) { return white(roundedBox(u, v, 1.0f, 0.95f) < 0); }, 14);
  if (name == "coin")
    return paint(64, [](float u, float v) {
      float r2 = u * u + v * v;
      if (r2 >= 0.97f) return Rgba{0, 0, 0, 0};
      if (r2 > 0.72f) return Rgba{0.85f, 0.55f, 0.08f, 1};  // rim
      float light = 0.15f * (v - u);                         // top-left light
      bool mark = std::fabs(u) < 0.12f && std::fabs(v) < 0.45f;
      if (mark) return Rgba{0.9f, 0.6f, 0.1f, 1};
      return Rgba{1.0f, 0.80f + light, 0.22f + light, 1};
    });
  if (name == "star")
    return paint(64, [](float u, float v) {
      float d = starDistance(u, v + 0.05f, 0.95f, 0.42f);
      if (d < 0) return Rgba{1, 1, 1, 1};
      float glow = std::max(0.0f, 1.0f - d / 0.25f);
      return Rgba{1, 1, 1, 0.35f * glow * glow};
    });
  if (name == "starfield")
    // A night sky's worth of small stars on a clear ground: one star per cell
    // of a 10 x 6 grid, placed and sized by a fixed hash of the cell, so the
    // picture is the same on every run; a stretched sprite keeps them apart.
    return paint(256, [](float u, float v) {
      constexpr int kCols = 10, kRows = 6;
      const float cu = (u + 1) * 0.5f * kCols, cv = (v + 1) * 0.5f * kRows;
      const int cx = std::clamp(static_cast<int>(cu), 0, kCols - 1);
      const int cy = std::clamp(static_cast<int>(cv), 0, kRows - 1);
      std::uint32_t h = static_cast<std::uint32_t>(cx * 73856093) ^ static_cast<std::uint32_t>(cy * 19349663);
      auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return static_cast<float>((h >> 8) & 0xFFFFu) / 65535.0f;
      };
      next();
      const float px = 0.2f + 0.6f * next(), py = 0.2f + 0.6f * next();
      const float radius = 0.04f + 0.07f * next();  // in cells
      // Distance in cells, with the cell's stretch undone so stars stay round.
      const float du = (cu - static_cast<float>(cx) - px) * (2.0f / kCols);
      const float dv = (cv - static_cast<float>(cy) - py) * (2.0f / kRows);
      const float d = std::sqrt(du * du + dv * dv) / (radius * 2.0f / kCols);
      if (d >= 2.0f) return Rgba{1, 1, 1, 0};
      if (d < 1.0f) return Rgba{1, 1, 1, 1};
      const float glow = 1.0f - (d - 1.0f);
      return Rgba{1, 1, 1, 0.4f * glow * glow};
    });
  if (name == "spring")  // a coil standing on a foot: the spring pen
    return paint(64, [](float u, float v) {
      bool foot = v < -0.72f && v > -0.9f && std::fabs(u) < 0.6f;
      bool cap = v > 0.72f && v < 0.9f && std::fabs(u) < 0.45f;
      // Five slanted turns between the foot and the cap.
      float t = (v + 0.72f) / 1.44f * 5.0f;
      float turn = t - std::floor(t);
      float wire = (turn < 0.5f ? turn * 2.0f : 2.0f - turn * 2.0f) * 1.1f - 0.55f;
      bool coil = v >= -0.72f && v <= 0.72f && std::fabs(u - wire) < 0.13f;
      return white(foot || cap || coil);
    });
  if (name == "elastic")  // a catapult fork with its band: the elastic force
    return paint(64, [](float u, float v) {
      bool handle = std::fabs(u) < 0.12f && v < -0.05f && v > -0.92f;
      bool leftArm = v >= -0.05f && v < 0.8f && std::fabs(u + 0.12f + v * 0.55f) < 0.12f;
      bool rightArm = v >= -0.05f && v < 0.8f && std::fabs(u - 0.12f - v * 0.55f) < 0.12f;
      float band = 0.55f - 0.5f * (1.0f - u * u / 0.36f);
      bool elastic = std::fabs(u) < 0.6f && std::fabs(v - band) < 0.06f;
      return white(handle || leftArm || rightArm || elastic);
    });
  if (name == "clock")  // a clock face: the earnings while away
    return paint(64, [](float u, float v) {
      float r = std::sqrt(u * u + v * v);
      bool ring = r > 0.78f && r < 0.95f;
      bool hour = std::fabs(u) < 0.08f && v > -0.05f && v < 0.5f;
      bool minute = std::fabs(v) < 0.08f && u > -0.05f && u < 0.62f;
      return white(ring || hour || minute || r < 0.1f);
    });
  if (name == "arrow" || name == "pointer")
    return paint(64, [](float u, float v) {
      bool head = v > 0.1f && std::fabs(u) < (0.9f - v) * 1.0f;
      bool shaft = v <= 0.1f && v > -0.9f && std::fabs(u) < 0.22f;
      return white(head || shaft);
    });
  if (name == "sound_on" || name == "sound_off") {
    bool on = name == "sound_on";
    return paint(64, [on](float u, float v) {
      if (speaker(u, v)) return white(true);
      if (on) {
        float r = std::sqrt((u + 0.1f) * (u + 0.1f) + v * v);
        bool wave = u > 0.15f && std::fabs(std::atan2(v, u + 0.1f)) < 0.8f &&
                    ((r > 0.38f && r < 0.5f) || (r > 0.65f && r < 0.77f));
        return white(wave);
      }
      bool cross = u > 0.2f && u < 0.85f && v > -0.33f && v < 0.33f &&
                   (std::fabs((u - 0.52f) - v) < 0.09f || std::fabs((u - 0.52f) + v) < 0.09f);
      return white(cross);
    });
  }
  if (name == "vibration_on" || name == "vibration_off") {
    bool on = name == "vibration_on";
    return paint(64, [on](float u, float v) {
      if (phone(u, v)) return white(true);
      if (on) {
        float au = std::fabs(u);
        bool lines = std::fabs(v) < 0.45f && ((au > 0.6f && au < 0.68f) || (au > 0.78f && au < 0.86f));
        return white(lines);
      }
      bool slash = std::fabs(u - v) < 0.1f && std::fabs(u) < 0.85f;
      return white(slash);
    });
  }
  return std::nullopt;
}

}  // namespace sf::frontend
