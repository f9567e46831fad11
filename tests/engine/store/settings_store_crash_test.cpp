// Kills a process that writes to the store, frame after frame, at random
// moments, and checks after each kill that the file is sound, that no frame
// landed in part and that every commit reported done was kept.
//
// The writer is this test program itself, started again with
// SF_STORE_CRASH_WRITER set to the database path: it then writes frames and
// never reaches the tests. posix_spawn starts it without a fork() of a
// process that has SQLite open.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/store/settings_store.h"
#include "store_test_support.h"

extern char** environ;

namespace sf {
namespace {

constexpr const char* kWriterEnv = "SF_STORE_CRASH_WRITER";

// One frame: three integer keys and one text key, all set to the frame
// number, committed together; the number is reported once the commit is done.
// Every 25th frame also folds the log into the main file, so that kills land
// in checkpoints too.
int runWriter(const char* path) {
  auto s = SettingsStore::open(path);
  if (!s) return 3;
  int frame = s->getInt("A", 0);
  for (;;) {
    ++frame;
    s->setInt("A", frame);
    s->setInt("B", frame);
    s->setInt("C", frame);
    s->setString("T", std::to_string(frame));
    const bool done = frame % 25 == 0 ? s->save() : s->commitFrame();
    if (!done) return 4;
    char line[24];
    const int n = std::snprintf(line, sizeof line, "%d\n", frame);
    if (::write(STDOUT_FILENO, line, static_cast<std::size_t>(n)) != n) return 5;  // the test is gone
  }
}

// Runs before main() in the re-started program.
[[maybe_unused]] const bool kIsWriter = [] {
  const char* path = std::getenv(kWriterEnv);
  if (path == nullptr) return false;
  std::_Exit(runWriter(path));
}();

class Writer {
 public:
  explicit Writer(const std::string& dbPath) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    readFd_ = fds[0];
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, kWriterEnv, std::strlen(kWriterEnv)) != 0) env.emplace_back(*e);
    env.push_back(std::string(kWriterEnv) + "=" + dbPath);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = "store-crash-writer";
    std::vector<char*> argv{arg0.data(), nullptr};
    // In a cross build this program runs under the emulator, and so must the
    // writer: qemu-user reports the emulated program as /proc/self/exe.
    std::string emulator = SF_EMULATOR;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (!emulator.empty()) argv = {emulator.data(), self.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int rc = emulator.empty()
                       ? ::posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data())
                       : ::posix_spawnp(&pid_, emulator.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) pid_ = -1;
  }
  ~Writer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (readFd_ >= 0) ::close(readFd_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool started() const { return pid_ > 0 && readFd_ >= 0; }

  // Reads reports until at least `frames` more have come in, or the writer
  // stops, or five seconds pass. False if it did not get there.
  bool waitForFrames(int frames) {
    const int goal = reportedCount_ + frames;
    while (reportedCount_ < goal) {
      pollfd p{readFd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      if (!readSome()) return false;
    }
    return true;
  }

  // Kills it and reads what it reported before it died; returns its status.
  int killAndReap() {
    ::kill(pid_, SIGKILL);
    while (readSome()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  int lastReported() const { return reported_; }

 private:
  // Reads what is in the pipe; false at its end.
  bool readSome() {
    char buf[4096];
    const ssize_t n = ::read(readFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        reported_ = std::atoi(partial_.c_str());
        ++reportedCount_;
        partial_.clear();
      } else {
        partial_ += buf[i];
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int readFd_ = -1;
  std::string partial_;
  int reported_ = 0;
  int reportedCount_ = 0;
};

std::string integrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return result;
}

TEST(SettingsStoreCrash, KilledWriterNeverLosesACommitOrLandsPartOfAFrame) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kKills = 40;  // each start of a sanitized program is slow
#else
  constexpr int kKills = 100;
#endif
  test::ScratchDir dir;
  const std::string path = dir.file("settings.db");
  Random rng(20240303);
  int committed = 0;  // the last frame a writer reported committed

  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1));
    {
      Writer w(path);
      ASSERT_TRUE(w.started()) << std::strerror(errno);
      ASSERT_TRUE(w.waitForFrames(rng.range(1, 40))) << "the writer did not report its frames";
      ::usleep(static_cast<useconds_t>(rng.range(0, 3000)));
      const int status = w.killAndReap();
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended early: " << status;
      ASSERT_GT(w.lastReported(), committed);
      committed = w.lastReported();
    }

    ASSERT_EQ(integrityCheck(path), "ok");
    test::LogRecorder log;
    std::string error;
    auto s = SettingsStore::open(path, &error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    const int a = s->getInt("A", -1);
    EXPECT_EQ(s->getInt("B", -1), a);
    EXPECT_EQ(s->getInt("C", -1), a);
    EXPECT_EQ(s->getString("T"), std::to_string(a));
    // Everything reported is there; at most the one frame whose report the
    // kill cut off is there as well.
    EXPECT_GE(a, committed);
    EXPECT_LE(a, committed + 1);
    committed = a;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_FALSE(test::exists(path + ".corrupt-1"));
}

}  // namespace
}  // namespace sf
