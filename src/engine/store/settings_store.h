#pragma once
// The settings store: a persistent key-value store of 32-bit integers and
// texts in one SQLite database file. Reads see every write at once; writes are
// kept in memory and committed together in one transaction at the end of each
// frame (commitFrame) and at once on save(), so the keys written in one frame
// land together or not at all.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sf {

using StoreValue = std::variant<std::int32_t, std::string>;

// The database file's name in the game's data folder.
constexpr const char* kSettingsFileName = "settings.db";

class SettingsStore {
 public:
  // Opens (or creates) the database at `path`. A file that cannot be opened,
  // is not a database of ours or fails its integrity check is moved aside under a
  // new name next to it ("<name>.corrupt-N"; never deleted or overwritten),
  // one warning line is written to the log naming both files, and the store
  // starts empty. Returns nullptr only when not even a fresh database can be
  // created there; `error` then says why in one line.
  static std::unique_ptr<SettingsStore> open(const std::string& path, std::string* error = nullptr);
  // Opens the database at `path` to read it only: nothing is written, moved
  // or made, and a missing file reads as an empty store. `unchanging` when no
  // other process can write the file while it is read (the caller holds the
  // data folder; docs/store.md): then, unless a write-ahead log with writes
  // in it lies beside the file (a game killed before it folded the log in),
  // not even the log's index is made beside it. A file that open() would set aside is refused instead:
  // nullptr, with `error` saying why in one line. Writes to the store are
  // kept in memory and never reach the file.
  static std::unique_ptr<SettingsStore> openToRead(const std::string& path, bool unchanging,
                                                   std::string* error = nullptr);
  // A store that lives in memory only (tests, tools).
  static std::unique_ptr<SettingsStore> inMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A key holds one type: reading an integer key as text, or a text key as
  // an integer, gives the fallback.
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = "") const;
  // The same without a copy: a view of the kept text (or of `fallback`), good
  // until the key is next written or deleted.
  std::string_view viewString(std::string_view key, std::string_view fallback = "") const;
  // Whether the key holds a value of either type.
  bool hasKey(std::string_view key) const;
  // Writing a key replaces its value and its type; reads see it at once, the
  // file at the next commit.
  void setInt(std::string_view key, std::int32_t value);
  void setString(std::string_view key, std::string_view value);
  // Removing a key that is not there does nothing.
  void deleteKey(std::string_view key);
  void deleteAll();

  // Every key with its value, ordered by key.
  std::map<std::string, StoreValue> all() const;

  // Commits the writes made since the last commit in one transaction. Called
  // by the frame loop at the end of every frame. Returns false (and logs one
  // error line) if the commit failed; the writes stay pending for the next try.
  bool commitFrame();
  // Commits at once, then checkpoints the write-ahead log into the main file.
  bool save();

  // How long a commit waits for another process (the store tool, the game)
  // that holds the write lock before it fails. Two seconds unless set.
  void setBusyTimeout(int milliseconds);
  // Keys written or deleted since the last commit (a clear counts as one).
  std::size_t pendingWrites() const;
  // The writes not yet committed, in one line: "TotalMoney=990,
  // TheLastRunTime=\"3/3/2024 14:5:9\", deleted EndTime" (a clear first as
  // "cleared all keys"); empty when nothing is pending.
  std::string describePendingWrites() const;
  // Why the last commit failed; empty after a commit that succeeded.
  const std::string& lastCommitError() const;

  // The database file; empty for a store in memory.
  const std::string& path() const;

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The store the game reads and writes. The frame loop owns it; tests set it.
// With none set (or after setStore(nullptr)) it is a store in memory that
// lives as long as the process.
SettingsStore& store();
void setStore(SettingsStore* s);

}  // namespace sf
