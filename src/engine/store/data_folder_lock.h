#pragma once
// One game per save: a process that writes to a data folder (the game, the
// store tool's edits) first takes an exclusive lock on the lock file in it
// and keeps it until it ends. The lock is the kernel's (flock), so it goes
// with the process however that ends: a game killed with SIGKILL never
// leaves a stale lock behind. The file holds the holder's process id and
// role, so a refusal can say who holds the folder; it is left in place when
// the lock is let go (removing it would race with the next taker).

#include <chrono>
#include <memory>
#include <string>

namespace sf {

// The lock file's name in the data folder.
constexpr const char* kLockFileName = "springfling.lock";

class DataFolderLock {
 public:
  // Takes the lock of `folder` (which must exist) without waiting, writing
  // this process's id and `role` ("game", "store tool") into the file.
  // Null when another process holds it or the file cannot be made; `error`
  // is then one line naming the folder and, when it can be told, the
  // holder: "the data folder DIR is in use by the game (process 1234)".
  // Another taker's short hold (the store tool's edit or read, a few
  // milliseconds) is waited for up to `wait`; a game's hold lasts longer.
  static std::unique_ptr<DataFolderLock> take(const std::string& folder, const std::string& role, std::string* error,
                                              std::chrono::milliseconds wait = kShortHold);
  // For a reader: a shared hold of the folder's lock file when it exists and
  // nobody holds the folder, so that no writer starts while it reads (one
  // that starts meanwhile waits). Never makes a file. Null when there is no
  // lock file or someone holds the folder; `held` then says which.
  static std::unique_ptr<DataFolderLock> shareToRead(const std::string& folder, bool* held);

  // How long a taker waits for a short hold to end.
  static constexpr std::chrono::milliseconds kShortHold{500};
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace sf
