#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sf::frontend {

// Writes RGBA rows (from the top) as a PNG. False with a one-line reason.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace sf::frontend
