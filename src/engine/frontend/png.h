#pragma once
// PNG files: screen captures out, picture files in.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/content.h"

namespace sf::frontend {

// Writes RGBA rows from the top. False with a one-line reason naming the path.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);
// Reads a PNG as RGBA rows from the top (border 0). False with a one-line
// reason naming the path.
// The file must be a regular file of at most kMaxInputFileBytes
// (engine/base/input_file.h); pictures wider or taller than 8192 pixels are
// refused.
bool readPng(const std::string& path, Picture& out, std::string* error);
// The same from the file's bytes; `path` names the picture in errors.
bool decodePng(std::string_view bytes, const std::string& path, Picture& out, std::string* error);

}  // namespace sf::frontend
