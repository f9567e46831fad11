#pragma once
// Helpers of the whole-game tests: the real executable started on a data
// folder and stopped by a signal or by itself, and what its store holds.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/base/datetime.h"

extern char** environ;

namespace sf::test {

// The executable of this build, or the one SF_GAME names (a copy kept apart
// while the build changes, for a long local run).
inline const std::string kGame =
    std::getenv("SF_GAME") != nullptr ? std::getenv("SF_GAME") : std::string(SF_BINARY_DIR) + "/src/app/springfling";

// How many kills to make: the environment variable, else `fallback`.
inline int killCount(const char* variable, int fallback) {
  const char* v = std::getenv(variable);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// "YYYY-MM-DD HH:MM:SS" as --now takes it.
inline std::string formatIsoArg(const DateTime& t) { return formatDefault(t); }

// A fresh folder under `parent` (the system's temporary folder unless given),
// removed afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name,
                         std::filesystem::path parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool made() const { return !path_.empty(); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// One run of the game executable; its standard output and error go to the
// files given (or nowhere).
class Game {
 public:
  explicit Game(const std::vector<std::string>& args, const std::string& out = "/dev/null",
                const std::string& err = "/dev/null") {
    std::vector<std::string> all{kGame};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, kGame.c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Game() {
    if (pid_ > 0) killAfter(std::chrono::milliseconds(0));
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits up to `time` for the game to end by itself, else kills it with
  // SIGKILL. Returns the wait status.
  int killAfter(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return finished(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    return finished(status);
  }
  // Waits for the game to end by itself.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return finished(status);
  }

 private:
  int finished(int status) {
    pid_ = -1;
    return status;
  }
  pid_t pid_ = -1;
};

// What a store file holds, read with a plain connection as the next start of
// the game would find it (the write-ahead log replayed).
struct Progress {
  std::string check;  // "ok" when the file passes integrity_check
  std::map<std::string, std::int64_t> ints;
  std::map<std::string, std::string> texts;
  std::int32_t get(const std::string& key, std::int32_t fallback) const {
    auto it = ints.find(key);
    return it == ints.end() ? fallback : static_cast<std::int32_t>(it->second);
  }
};

inline Progress readProgress(const std::string& path) {
  Progress p;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    p.check = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    return p;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    p.check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  else p.check = std::string("integrity_check: ") + sqlite3_errmsg(db);
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM settings", -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) p.ints[key] = sqlite3_column_int64(s, 1);
      else p.texts[key] = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    }
  } else if (p.check == "ok") {
    p.check = std::string("no settings table: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return p;
}

// Files the game moved aside as unusable ("settings.db.corrupt-N...").
inline int movedAsideFiles(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    n += e.path().filename().string().find(".corrupt-") != std::string::npos ? 1 : 0;
  return n;
}

struct Upgrade {
  const char* levelKey;
  const char* moneyKey;
  std::int32_t initialPrice;
};
inline constexpr Upgrade kUpgrades[] = {
    {"SpringPenLevel", "SpringPenMoney", 100},
    {"ElasticForceLevel", "ElasticForceMoney", 150},
    {"StandbyRewardLevel", "StandbyRewardMoney", 200},
};

// The price of the next level at `level`.
inline std::int64_t priceAt(const Upgrade& u, std::int64_t level) { return u.initialPrice + 280 * (level - 1); }

// The money plus what the levels above 1 cost: purchases keep it, payouts and
// claims raise it.
inline std::int64_t worthOf(const Progress& p) {
  std::int64_t w = p.get("TotalMoney", 0);
  for (const Upgrade& u : kUpgrades)
    for (std::int64_t l = 1; l < p.get(u.levelKey, 1); ++l) w += priceAt(u, l);
  return w;
}

}  // namespace sf::test
