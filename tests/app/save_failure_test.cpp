// The store is saved at the end of a session; when it cannot be, the game
// says what was lost and ends with exit code 1 instead of 0.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/session.h"
#include "engine/store/settings_store.h"
#include "run_exe.h"

namespace sf::cli {
namespace {

using test::TempDir;

// Another process holding the store's write lock (the store tool, say).
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    // IMMEDIATE takes the write lock right away; a plain BEGIN would hold nothing until a first
    // write, and the store's commit would go through.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() { sqlite3_close_v2(db_); }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  void release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

Options sessionOptions(const TempDir& data) {
  Options o;
  o.headless = true;
  o.dataDir = data.str();
  o.scene = test::kData + "/driver_scene.json";
  o.log = Options::LogFormat::None;
  o.now = DateTime::fromFields(2024, 3, 3, 14, 5, 9);
  return o;
}

// Gives -2 when the store cannot be opened and passes -1 as the fallback for the key, so a failed
// comparison shows which of the two happened.
std::int32_t storedMoney(const TempDir& data) {
  auto s = SettingsStore::open(data.str() + "/settings.db");
  return s ? s->getInt("TotalMoney", -1) : -2;
}

TEST(SaveAtQuit, StoreThatCannotBeSavedIsOneLineAndExitCodeOne) {
  TempDir data;
  std::string err;
  // Starts at the opposite of the expected code, so the check rests on what saveOrReport returns.
  int code = 0;
  {
    Session session(sessionOptions(data));
    session.frame();
    // With no busy timeout SQLite reports the lock at once instead of waiting for it.
    store().setBusyTimeout(0);
    WriteLock lock(data.str() + "/settings.db");
    store().setInt("TotalMoney", 990);
    store().setString("EndTime", "2024/3/3 14:5:9");
    ::testing::internal::CaptureStderr();
    code = session.saveOrReport();
    err = ::testing::internal::GetCapturedStderr();
    lock.release();
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, ::testing::StartsWith("springfling: the settings store " + data.str() + "/settings.db"));
  EXPECT_THAT(err, ::testing::HasSubstr("locked"));
  EXPECT_THAT(err, ::testing::HasSubstr("not saved: EndTime=\"2024/3/3 14:5:9\", TotalMoney=990"));
}

TEST(SaveAtQuit, CommitIsTriedAgainUntilTheLockIsFree) {
  TempDir data;
  int code = 1;
  {
    Session session(sessionOptions(data));
    session.frame();
    store().setBusyTimeout(0);
    WriteLock lock(data.str() + "/settings.db");
    store().setInt("TotalMoney", 990);
    // This commit fails against the held lock, so the value is still pending when saveOrReport
    // starts.
    EXPECT_FALSE(store().commitFrame());
    // The lock outlasts the first attempt by about 300 ms, and SQLite does not wait, so success
    // needs repeated commits. The thread uses the lock by reference and must be joined before the
    // block ends.
    std::thread freeSoon([&lock] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      lock.release();
    });
    code = session.saveOrReport();
    freeSoon.join();
  }
  EXPECT_EQ(code, 0);
  // Read through a newly opened store after the session is gone, so 990 has to come from the file.
  EXPECT_EQ(storedMoney(data), 990);
}

}  // namespace
}  // namespace sf::cli
