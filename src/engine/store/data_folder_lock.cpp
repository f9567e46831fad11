/*
 * Opens the lock file of a data folder and puts a kernel lock on its descriptor, exclusive for a
 * writer and shared for a reader. Both go through one retry loop, and the object they get back
 * owns just the descriptor, so the hold lasts as long as the object. The text in the file plays no
 * part in the locking: a taker writes it once it has the lock, and a refused taker reads it for
 * its error line.
 */
#include "engine/store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "engine/base/one_line.h"

namespace sf {

namespace {

std::string lockPath(const std::string& folder) { return folder + "/" + kLockFileName; }

// "1234 game" as the holder wrote it, in the words of an error line.
std::string describeHolder(int fd) {
  char text[128] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  // Empty is possible while a holder is between its truncate and its write.
  if (n <= 0) return "another process";
  std::string_view said(text, static_cast<std::size_t>(n));
  if (const auto end = said.find('\n'); end != std::string_view::npos) said = said.substr(0, end);
  long pid = 0;
  // For "1234 game" the parse stops at the space, leaving " game", which gives "the game (process
  // 1234)".
  const auto [rest, ec] = std::from_chars(said.data(), said.data() + said.size(), pid);
  if (ec != std::errc{} || pid <= 0) return "another process";
  std::string_view role(rest, static_cast<std::size_t>(said.data() + said.size() - rest));
  while (!role.empty() && role.front() == ' ') role.remove_prefix(1);
  if (role.empty()) return fmt::format("process {}", pid);
  return fmt::format("the {} (process {})", oneLineText(role), pid);
}

// flock without waiting, tried again until `wait` has passed; 0 or errno.
int lockWithin(int fd, int how, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return 0;
    const int cause = errno;
    if (cause == EINTR) continue;
    // The deadline is checked after a try, so a wait of 0 still makes one attempt.
    if (cause != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) return cause;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::shareToRead(const std::string& folder, bool* held) {
  *held = false;
  const int fd = ::open(lockPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  if (lockWithin(fd, LOCK_SH, std::chrono::milliseconds(0)) != 0) {
    *held = true;
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

std::unique_ptr<DataFolderLock> DataFolderLock::take(const std::string& folder, const std::string& role,
                                                     std::string* error, std::chrono::milliseconds wait) {
  const std::string path = lockPath(folder);
  // No O_TRUNC here: until the lock is ours, the text belongs to the holder and describeHolder
  // needs it. O_NOFOLLOW makes a symbolic link under this name an error, so its target is never
  // truncated below.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error) *error = fmt::format("cannot make the lock file {}: {}", oneLineText(path), std::strerror(errno));
    return nullptr;
  }
  if (const int cause = lockWithin(fd, LOCK_EX, wait); cause != 0) {
    if (error) {
      *error = cause == EWOULDBLOCK
                   ? fmt::format("the data folder {} is in use by {}; one game at a time may use a save",
                                 oneLineText(folder), describeHolder(fd))
                   : fmt::format("cannot lock {}: {}", oneLineText(path), std::strerror(cause));
    }
    ::close(fd);
    return nullptr;
  }
  // Ours now: say who holds it. A failure here only makes a refusal less
  // precise, never the lock less held.
  const std::string said = fmt::format("{} {}\n", static_cast<long>(::getpid()), role);
  // Emptied first, so a shorter line leaves no tail of a longer one.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, said.data(), said.size(), 0);
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

// Both makers construct the object only after locking, so the descriptor is open here.
DataFolderLock::~DataFolderLock() {
  // Closing the last descriptor lets the lock go.
  ::close(fd_);
}

}  // namespace sf
