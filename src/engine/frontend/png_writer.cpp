/*
 * Writes a block of RGBA pixels to a PNG file through stb_image_write, whose function bodies are
 * compiled here.
 */
#include "engine/frontend/png_writer.h"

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
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sf::frontend {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
  // An empty size or a vector of any other length is refused before stb reads through the bare
  // pointer; a 2 x 3 picture needs exactly 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    if (error) *error = "screen capture: no picture to write";
    return false;
  }
  // The last argument is the distance between rows in bytes: four per pixel, with no padding.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "screen capture: cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace sf::frontend
