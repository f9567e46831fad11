/*
 * Holds the process-wide content registries and the folder list, and builds pictures and WAV bytes
 * from code. File names are resolved against the folders at each call, so a change of folders
 * affects later lookups only. The registries and the list are created on first use and are not
 * locked.
 */
#include "engine/core/content.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sf {

ContentRegistry<Picture>& pictures() {
  static ContentRegistry<Picture> registry;
  return registry;
}

SoundClipRegistry& soundClips() {
  static SoundClipRegistry registry;
  return registry;
}

namespace {
std::vector<std::string>& folders() {
  static std::vector<std::string> f;
  return f;
}
bool isFile(const std::string& path) {
  // With the error code overload, a path that can't be examined gives false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

const std::string& contentFolder() {
  static const std::string none;
  return folders().empty() ? none : folders().front();
}
const std::vector<std::string>& contentFolders() { return folders(); }
void setContentFolder(std::string f) {
  // Clearing comes first, so an empty name leaves no folder and contentPath then returns names
  // unchanged.
  folders().clear();
  if (!f.empty()) folders().push_back(std::move(f));
}
void addContentFolder(std::string f) {
  if (!f.empty()) folders().push_back(std::move(f));
}

std::string contentPath(const std::string& file) {
  if (file.empty() || file.front() == '/' || folders().empty()) return file;
  for (const std::string& f : folders()) {
    std::string path = f;
    path += '/';
    path += file;
    if (isFile(path)) return path;
  }
  return folders().front() + "/" + file;
}

bool contentExists(const std::string& file) { return !file.empty() && isFile(contentPath(file)); }

Picture paintPicture(int size, const std::function<PaintColor(float, float)>& fn, int border) {
  Picture p;
  p.width = p.height = size;
  p.border = border;
  p.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of a 4x4 grid in the pixel. For size 2, the first sample of
          // pixel 0 has u = -0.875 and v = 0.875.
          float u = ((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4) / static_cast<float>(size)) * 2 - 1;
          float v = 1 - ((static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4) / static_cast<float>(size)) * 2;
          PaintColor c = fn(u, v);
          // Colour is weighted by coverage so that clear samples don't darken edges: 4 white
          // samples of 16 give full white with alpha 64.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
      auto to8 = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
      // A fully clear pixel keeps its zeros, which avoids dividing by zero.
      if (a > 0) {
        p.rgba[i] = to8(r / a);
        p.rgba[i + 1] = to8(g / a);
        p.rgba[i + 2] = to8(b / a);
      }
      p.rgba[i + 3] = to8(a / 16);
    }
  return p;
}

float roundedBoxDistance(float u, float v, float half, float radius) {
  // With half 1 and radius 0.25, the point (1, 0) gives 0.25 - 0.25 = 0, on the edge, and the
  // centre gives -0.75 - 0.25 = -1.
  float qx = std::fabs(u) - (half - radius), qy = std::fabs(v) - (half - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

SoundBytes encodeWav(int sampleRate, const std::vector<std::int16_t>& samples) {
  auto n = static_cast<std::uint32_t>(samples.size());
  auto rate = static_cast<std::uint32_t>(sampleRate);
  SoundBytes out(44 + static_cast<std::size_t>(n) * 2);
  // Writes byte by byte, lowest first, as WAV requires, whatever the host's byte order.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(out.data(), "RIFF", 4);
  // Counts the bytes after this field: 3 samples make a 50 byte file, with 42 here and 6 in the
  // data size.
  put32(4, 36 + n * 2);
  std::memcpy(out.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, rate);
  put32(28, rate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(out.data() + 36, "data", 4);
  put32(40, n * 2);
  for (std::uint32_t i = 0; i < n; ++i)
    put16(44 + static_cast<std::size_t>(i) * 2, static_cast<std::uint16_t>(samples[i]));
  return out;
}

}  // namespace sf
