/*
 * Turns a picture name into pixels. loadPicture asks the registry first and makes or reads the
 * picture found there, while a name without an entry goes to stockPicture, which computes its
 * shapes point by point. Registered pictures from either source pass the same size check and
 * border clamp.
 */
#include "engine/frontend/sprites.h"

#include <algorithm>
#include <cmath>

#include "engine/frontend/png.h"

namespace sf::frontend {

std::optional<Picture> stockPicture(std::string_view name) {
  if (name == "white") return paintPicture(4, [](float, float) { return PaintColor{1, 1, 1, 1}; });
  if (name == "shadow")
    return paintPicture(32, [](float u, float v) {
      // Clamped so that the alpha stays 0 outside the circle: at r2 = 2 the square would be back
      // at 1.
      float r2 = std::min(1.0f, u * u + v * v);
      return PaintColor{0, 0, 0, (1 - r2) * (1 - r2)};
    });
  if (name == "particle")
    return paintPicture(32, [](float u, float v) {
      // A bright core fading softly to the edge.
      float r = std::min(1.0f, std::sqrt(u * u + v * v));
      float a = r < 0.35f ? 1.0f : 1.0f - (r - 0.35f) / 0.65f;
      return PaintColor{1, 1, 1, a * a * (3 - 2 * a)};
    });
  if (name == "bar")
    return paintPicture(
        32, [](float u, float v) { return whiteWhere(roundedBoxDistance(u, v, 1.0f, 0.95f) < 0); }, 14);
  return std::nullopt;
}

std::optional<Picture> loadPicture(std::string_view name, std::string* error) {
  const ContentRegistry<Picture>::Entry* e = pictures().find(name);
  // Leaves `error` untouched. A registered name, by contrast, never falls back to a stock picture,
  // even when it fails below.
  if (!e) return stockPicture(name);
  Picture p;
  if (e->make) {
    p = e->make();
  } else if (!contentExists(e->file)) {
    if (error) {
      std::string where;
      for (const std::string& f : contentFolders()) where += (where.empty() ? "" : ", ") + f;
      *error = "picture \"" + std::string(name) + "\": no file " + e->file +
               (where.empty() ? std::string() : " in " + where);
    }
    return std::nullopt;
  } else if (!readPng(contentPath(e->file), p, error)) {
    return std::nullopt;
  }
  if (p.width <= 0 || p.height <= 0 ||
      p.rgba.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4) {
    if (error) *error = "picture \"" + std::string(name) + "\": empty or of the wrong size";
    return std::nullopt;
  }
  // Opposite borders may meet but not overlap: a 32 by 20 picture gets at most 10.
  p.border = std::clamp(p.border, 0, std::min(p.width, p.height) / 2);
  return p;
}

}  // namespace sf::frontend
