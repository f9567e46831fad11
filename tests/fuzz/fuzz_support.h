#pragma once
// Shared by the fuzz targets: the input as text, and a check that stops the
// run with a message (libFuzzer then saves the input as a crash).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sf::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

// An error line: not empty, and exactly one line.
inline void checkOneLine(const std::string& line, const std::string& what) {
  check(!line.empty() && line.find('\n') == std::string::npos && line.find('\r') == std::string::npos,
        what + " is not one line: " + line);
}

}  // namespace sf::fuzz
