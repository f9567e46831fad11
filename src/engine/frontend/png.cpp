#include "engine/frontend/png.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/base/input_file.h"
#include "engine/base/one_line.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
// Pictures are icons and panels: none is wider or taller than this, and a
// header that says more is refused before anything is made for it.
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sf::frontend {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
  // Multiplying as size_t keeps large sizes from overflowing int. The length must match exactly
  // (24 bytes for 2 x 3), because stb gets only a pointer and would read past a short vector.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    if (error) *error = "screen capture: no picture to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "screen capture: cannot write " + path;
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Picture& out, std::string* error) {
  std::string why;
  const std::optional<std::string> bytes = readInputFile(path, &why);
  if (!bytes) {
    if (error) *error = "picture " + why;
    return false;
  }
  return decodePng(*bytes, path, out, error);
}

namespace {

// The file without its empty image-data chunks, or nullopt when a chunk says
// it is longer than what is left of the file (or the file ends inside one). The decoder makes room for a
// chunk by the length it claims before it reads it (a few bytes could ask
// for gigabytes), and copies the first empty data chunk's no bytes into a
// buffer it has not made yet (a null pointer given to memcpy); an empty
// data chunk holds nothing. Everything else is kept as it is.
std::optional<std::string> checkedChunks(std::string_view bytes) {
  constexpr std::size_t kSignature = 8, kFrame = 12;  // length, type, CRC
  std::string kept(bytes.substr(0, kSignature));
  std::size_t at = kSignature;
  while (at + kFrame <= bytes.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (length > bytes.size() - at - kFrame) return std::nullopt;
    if (!(length == 0 && bytes.substr(at + 4, 4) == "IDAT")) kept.append(bytes.substr(at, kFrame + length));
    at += kFrame + length;
  }
  // A file that ends inside a chunk's frame is cut short as well.
  if (at < bytes.size()) return std::nullopt;
  return kept;
}

}  // namespace

bool decodePng(std::string_view file, const std::string& path, Picture& out, std::string* error) {
  const std::optional<std::string> checked = checkedChunks(file);
  if (!checked) {
    if (error) *error = "picture " + path + ": a chunk runs past the end of the file";
    return false;
  }
  const std::string& bytes = *checked;
  int w = 0, h = 0, channels = 0;
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = "picture " + path + ": too large";
    return false;
  }
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &channels, 4);
  if (!data) {
    // The reason may quote bytes of the file (an unknown chunk's name).
    if (error)
      *error = "picture " + path + ": " + oneLineText(stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
    return false;
  }
  out = Picture{};
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace sf::frontend
