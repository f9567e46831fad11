#include "engine/base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/base/one_line.h"

namespace sf {

namespace {

// What a file that is not a regular file is, in the words of an error line.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

// "PATH is a folder", "PATH: no such file": `why` begins with the word that
// follows the path.
bool refuse(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = oneLineText(path) + why;
  return false;
}

std::string systemReason(int code) {
  return code == ENOENT ? ": no such file" : std::string(": ") + std::strerror(code);
}

// A regular file no larger than the cap, from what stat says.
bool acceptable(const struct stat& st, const std::string& path, std::size_t maxBytes, std::string* error) {
  if (!S_ISREG(st.st_mode)) return refuse(error, path, std::string(" ") + kindOf(st.st_mode));
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
    return refuse(
        error, path,
        fmt::format(" is {} bytes, more than the {} a file may have", static_cast<long long>(st.st_size), maxBytes));
  return true;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> readInputFile(const std::string& path, std::string* error, std::size_t maxBytes) {
  // Asked first by name, so that a device or a pipe is never even opened
  // (opening some devices acts on them; opening a pipe waits for a writer).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    refuse(error, path, systemReason(errno));
    return std::nullopt;
  }
  if (!acceptable(st, path, maxBytes, error)) return std::nullopt;
  // The name may have been given to something else since: the open does not
  // wait whatever it finds, and what was opened is asked again.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    refuse(error, path, systemReason(errno));
    return std::nullopt;
  }
  if (::fstat(fd.get(), &st) != 0) {
    refuse(error, path, systemReason(errno));
    return std::nullopt;
  }
  if (!acceptable(st, path, maxBytes, error)) return std::nullopt;

  // Read into a buffer of the size stat gave; a file that grew since goes
  // on into a growing tail, one byte of room past the cap showing one that
  // grew beyond it. Reading the end of an unchanged file costs one small read.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  char probe[4096];
  for (;;) {
    const bool tail = used == bytes.size();
    char* to = tail ? probe : bytes.data() + used;
    const std::size_t room = tail ? std::min(sizeof probe, maxBytes + 1 - used) : bytes.size() - used;
    const ssize_t n = ::read(fd.get(), to, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      refuse(error, path, systemReason(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    if (tail) bytes.append(probe, static_cast<std::size_t>(n));
    used += static_cast<std::size_t>(n);
    if (used > maxBytes) {
      refuse(error, path, fmt::format(" grew past the {} bytes a file may have while it was read", maxBytes));
      return std::nullopt;
    }
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace sf
