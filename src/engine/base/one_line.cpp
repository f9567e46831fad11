/*
 * Copies text byte by byte, turning a newline into the four characters \x0a.
 */
#include "engine/base/one_line.h"

#include <fmt/format.h>

namespace sf {

std::string oneLineText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // As signed char, UTF-8 bytes from 0x80 up would test below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) out += fmt::format("\\x{:02x}", u);
    else out += c;
  }
  return out;
}

}  // namespace sf
