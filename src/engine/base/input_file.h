#pragma once
// Files the game is given to read at start (a scene, a script, a model, a
// picture, a sound): read whole, but only when they are regular files of a
// bounded size. A folder, a pipe, a device or a file larger than the cap is
// refused before a byte is read, so a wrong path can neither block the game
// (a pipe with no writer) nor fill the memory (/dev/zero, a huge file).

#include <cstddef>
#include <optional>
#include <string>

namespace sf {

// The largest input file the game reads: 64 MiB. The shipped scene is about
// half a megabyte, the largest model a tenth of that.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{64} << 20;

// The bytes of the regular file at `path` (symbolic links followed), or
// nullopt with one line in `error` that begins with the path and says why:
// "PATH: no such file", "PATH is a folder", "PATH is a pipe", "PATH is a
// device", "PATH is N bytes, more than the M a file may have", or "PATH: " and
// the system's reason. A file that grows past the cap
// while it is read is refused as well.
std::optional<std::string> readInputFile(const std::string& path, std::string* error,
                                         std::size_t maxBytes = kMaxInputFileBytes);

}  // namespace sf
