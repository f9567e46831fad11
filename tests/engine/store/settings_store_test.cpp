/*
 * Exercises the settings store through its own calls and, beside them, through a plain SQLite
 * connection or the raw file bytes, which show what has really reached the disk. The first tests
 * follow a value from a pending write, which its own store sees at once, through commitFrame()
 * into the write-ahead log and through save() into the main file. The later ones put damaged,
 * foreign or misplaced files at the store's path and check that opening moves them to a numbered
 * .corrupt name and starts empty. Each test works in its own scratch folder, but the global store
 * pointer outlives a test and has to be put back.
 */
#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store_test_support.h"

namespace sf {
namespace {

using test::exists;
using test::LogRecorder;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

// A second, plain SQLite connection to the same file: what another process
// (or the next start of the game) would see.
class RawConnection {
 public:
  // There is no create flag, so a missing file is a failure here and not a new empty database. The
  // check is an EXPECT because an ASSERT cannot be used in a constructor.
  explicit RawConnection(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~RawConnection() { sqlite3_close_v2(db_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // The first column of the first row as text, or "<none>".
  std::string query(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    // The markers keep the outcomes apart: a statement that fails to compile or run, a result
    // without rows, and an SQL NULL. A test that expects a value fails on each of them with a
    // readable text.
    std::string result = "<error>";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The text belongs to the statement, so it is copied into the result before
        // sqlite3_finalize() frees it.
        result = t != nullptr ? t : "<null>";
      } else if (rc == SQLITE_DONE) {
        result = "<none>";
      }
    }
    // Finalizing is a harmless no-op when the compile failed and the handle is still null.
    sqlite3_finalize(s);
    return result;
  }
  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// Counts the commit records in a write-ahead log file: frames of the current
// log generation whose "database size after commit" field is set.
int walCommits(const std::string& walPath) {
  const std::string wal = readFile(walPath);
  // A log shorter than its 32-byte header, such as one that save() has cut to nothing, holds no
  // commits.
  if (wal.size() < 32) return 0;
  // Log fields are big-endian. Each byte passes through unsigned char first, because a plain char
  // of 0x80 or more can be negative and would then spread ones over the higher bits. The bytes 00
  // 00 10 00 give 4096.
  auto be32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 3]));
  };
  const std::uint32_t pageSize = be32(8);
  const std::uint32_t salt1 = be32(16), salt2 = be32(20);
  int commits = 0;
  // Each frame is a 24-byte header and one page. With pages of 4096 bytes the frames start at 32,
  // 4152, 8272 and so on; a frame cut off at the end of the file fails the bound and is not
  // counted.
  for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
    // SQLite reuses the log from its start after a checkpoint, so old frames can lie behind the
    // new ones. Their salts differ from those in the header, and counting stops there.
    if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;
    // A transaction that changes several pages writes several frames, but only its last one
    // carries a nonzero size, so this counts transactions and not pages.
    if (be32(at + 4) != 0) ++commits;
  }
  return commits;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // A failed open is recorded here but null is still returned, so callers assert on the pointer
  // before they use it.
  std::unique_ptr<SettingsStore> openStore() {
    std::string error;
    auto s = SettingsStore::open(path, &error);
    EXPECT_NE(s, nullptr) << error;
    return s;
  }

  // Members are initialised in the order they are declared, and the path is made from the folder,
  // so the folder has to come first.
  ScratchDir dir;
  std::string path = dir.file("settings.db");
};

TEST_F(SettingsStoreTest, FreshStoreReadsDefaults) {
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getInt("SpringPenLevel", 1), 1);
  // Without a fallback argument a missing integer reads as 0 and a missing string as empty, which
  // is why hasKey() is needed to tell a missing key from a stored 0.
  EXPECT_EQ(s->getInt("TotalMoney"), 0);
  EXPECT_EQ(s->getString("TheLastRunTime", "0"), "0");
  EXPECT_EQ(s->getString("EndTime"), "");
  EXPECT_FALSE(s->hasKey("TotalMoney"));
  EXPECT_TRUE(s->all().empty());
  EXPECT_EQ(s->path(), path);
}

TEST_F(SettingsStoreTest, ReadsSeeWritesAtOnce) {
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  s->setInt("TotalMoney", 250);
  s->setString("TheLastRunTime", "3/3/2024 14:5:9");
  EXPECT_EQ(s->getInt("TotalMoney"), 250);
  EXPECT_EQ(s->getString("TheLastRunTime", "0"), "3/3/2024 14:5:9");
  EXPECT_TRUE(s->hasKey("TotalMoney"));

  // A key holds one type; reading it as the other gives the fallback.
  EXPECT_EQ(s->getString("TotalMoney", "none"), "none");
  EXPECT_EQ(s->getInt("TheLastRunTime", -1), -1);
  // Writing the other type replaces the value: the integer is gone, not kept beside the string.
  s->setString("TotalMoney", "lots");
  EXPECT_EQ(s->getInt("TotalMoney", -1), -1);
  EXPECT_EQ(s->getString("TotalMoney"), "lots");

  s->deleteKey("TotalMoney");
  EXPECT_FALSE(s->hasKey("TotalMoney"));
  EXPECT_EQ(s->getInt("TotalMoney", 5), 5);
  s->deleteAll();
  EXPECT_TRUE(s->all().empty());
  s->setInt("SoundOn", 0);
  EXPECT_EQ((std::map<std::string, StoreValue>{{"SoundOn", 0}}), s->all());
}

TEST_F(SettingsStoreTest, CommittedWritesSurviveReopen) {
  {
    auto s = openStore();
    ASSERT_NE(s, nullptr);
    s->setInt("SpringPenLevel", 7);
    s->setInt("Max", INT32_MAX);
    s->setInt("Min", INT32_MIN);
    s->setString("EndTime", "2024/3/3 14:5:9");
    s->setString("", "empty key");
    s->setString("音量", "开");
    // The explicit length of 5 keeps the zero byte in the middle, and the last two bytes are not
    // valid UTF-8. The value must come back byte for byte, not as cleaned or shortened text.
    s->setString("Bytes", std::string("a\0b\xff\xfe", 5));
    s->setInt("Gone", 1);
    ASSERT_TRUE(s->commitFrame());
    // The key is already in the file at this point, so the second commit has to remove a row and
    // not just drop a pending write.
    s->deleteKey("Gone");
    ASSERT_TRUE(s->commitFrame());
  }
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  const std::map<std::string, StoreValue> expected{{"", std::string("empty key")},
                                                   {"Bytes", std::string("a\0b\xff\xfe", 5)},
                                                   {"EndTime", std::string("2024/3/3 14:5:9")},
                                                   {"Max", INT32_MAX},
                                                   {"Min", INT32_MIN},
                                                   {"SpringPenLevel", 7},
                                                   {"音量", std::string("开")}};
  EXPECT_EQ(s->all(), expected);
}

TEST_F(SettingsStoreTest, DestructorCommitsPendingWrites) {
  {
    auto s = openStore();
    ASSERT_NE(s, nullptr);
    s->setInt("TotalMoney", 99);
    // The value is still only pending when the scope ends, so nothing but the destructor can have
    // written it.
    EXPECT_EQ(s->pendingWrites(), 1u);
  }
  RawConnection raw(path);
  EXPECT_EQ(raw.query("SELECT int_value FROM settings WHERE key = 'TotalMoney'"), "99");
}

TEST_F(SettingsStoreTest, DeleteAllThenWritesInOneFrameKeepsOnlyTheNewKeys) {
  {
    auto s = openStore();
    ASSERT_NE(s, nullptr);
    s->setInt("A", 1);
    s->setInt("B", 2);
    ASSERT_TRUE(s->commitFrame());
    // Order inside the frame decides: this write comes before deleteAll() and must vanish with the
    // committed rows, while the later write to C must stay.
    s->setInt("A", 5);
    s->deleteAll();
    s->setInt("C", 3);
    ASSERT_TRUE(s->commitFrame());
  }
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->all(), (std::map<std::string, StoreValue>{{"C", 3}}));
}

TEST_F(SettingsStoreTest, WritesOfOneFrameAreOneTransaction) {
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  RawConnection raw(path);
  // Opening the store may itself have put commits into the log, so the test compares against this
  // starting count and not against zero.
  const int before = walCommits(path + "-wal");

  s->setInt("SpringPenLevel", 2);
  s->setInt("SpringPenMoney", 380);
  s->setInt("TotalMoney", 20);
  // Nothing reaches the file before the end of the frame.
  EXPECT_EQ(raw.query("SELECT count(*) FROM settings"), "0");
  EXPECT_EQ(walCommits(path + "-wal"), before);

  ASSERT_TRUE(s->commitFrame());
  // The inner query sorts the rows first, so that the joined text does not depend on how they are
  // stored.
  EXPECT_EQ(raw.query("SELECT group_concat(key || '=' || int_value, ',') FROM "
                      "(SELECT * FROM settings ORDER BY key)"),
            "SpringPenLevel=2,SpringPenMoney=380,TotalMoney=20");
  // Three keys add one commit record, which shows that they landed together.
  EXPECT_EQ(walCommits(path + "-wal"), before + 1);
  EXPECT_EQ(s->pendingWrites(), 0u);

  // A frame with no writes, or with writes of unchanged values, commits nothing.
  s->setInt("TotalMoney", 20);
  ASSERT_TRUE(s->commitFrame());
  EXPECT_EQ(walCommits(path + "-wal"), before + 1);
}

TEST_F(SettingsStoreTest, SaveFoldsTheLogIntoTheMainFile) {
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  s->setInt("TotalMoney", 42);
  ASSERT_TRUE(s->save());
  EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
  EXPECT_EQ(s->pendingWrites(), 0u);
  // The main file alone now holds the value.
  const std::string copy = dir.file("copy.db");
  // Only the main file is copied. A value that was still in the log would be missing from the
  // copy.
  std::filesystem::copy_file(path, copy);
  RawConnection raw(copy);
  EXPECT_EQ(raw.query("SELECT int_value FROM settings WHERE key = 'TotalMoney'"), "42");
}

TEST_F(SettingsStoreTest, FailedCommitLogsOnceAndKeepsWritesPending) {
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  // With no waiting time a commit that meets the lock fails at once, which keeps the test short.
  s->setBusyTimeout(0);
  LogRecorder log;
  {
    RawConnection other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock
    s->setInt("TotalMoney", 500);
    s->setString("EndTime", "2024/3/3 14:5:9");
    EXPECT_FALSE(s->commitFrame());
    EXPECT_FALSE(s->commitFrame());
    s->setInt("SpringPenLevel", 3);  // more writes, same cause: still one line
    EXPECT_FALSE(s->save());
    EXPECT_EQ(log.count(LogKind::Error), 1u);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].second.find(path), std::string::npos) << log.lines[0].second;
    // The failed commits leave the queue whole: two keys from the first attempts and the one added
    // later. Reads still answer from these values.
    EXPECT_EQ(s->pendingWrites(), 3u);
    EXPECT_EQ(s->getInt("TotalMoney"), 500);
    other.exec("ROLLBACK");
  }
  EXPECT_TRUE(s->commitFrame());
  EXPECT_EQ(s->pendingWrites(), 0u);
  // The first store is closed before the file is opened again, so the values below are read from
  // disk and not from its memory.
  s.reset();
  auto again = openStore();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getInt("TotalMoney"), 500);
  EXPECT_EQ(again->getInt("SpringPenLevel"), 3);
  EXPECT_EQ(again->getString("EndTime"), "2024/3/3 14:5:9");
}

TEST_F(SettingsStoreTest, FileIsAStrictTableInWalModeWithFullSync) {
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  RawConnection raw(path);
  // WAL mode is recorded in the database file, so a second connection that never asked for it
  // reports it too.
  EXPECT_EQ(raw.query("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.query("SELECT strict FROM pragma_table_list WHERE name = 'settings'"), "1");
  // The table refuses a key with two values, or none, or an integer out of 32 bits.
  EXPECT_NE(raw.exec("INSERT INTO settings VALUES ('X', 1, 'one')"), SQLITE_OK);
  EXPECT_NE(raw.exec("INSERT INTO settings VALUES ('X', NULL, NULL)"), SQLITE_OK);
  // 2147483648 is one more than the largest 32-bit integer.
  EXPECT_NE(raw.exec("INSERT INTO settings VALUES ('X', 2147483648, NULL)"), SQLITE_OK);
  EXPECT_NE(raw.exec("INSERT INTO settings VALUES ('X', 'text in the integer column', NULL)"), SQLITE_OK);
  // The lowest 32-bit integer is itself allowed. That this insert works also shows that the ones
  // above failed on the table's rules and not because the table could not be written.
  EXPECT_EQ(raw.exec("INSERT INTO settings VALUES ('X', -2147483648, NULL)"), SQLITE_OK);
}

TEST_F(SettingsStoreTest, InMemoryStoreKeepsWritesWithoutAFile) {
  auto s = SettingsStore::inMemory();
  s->setInt("TotalMoney", 3);
  // With no file behind it a commit still succeeds and still clears the pending count, so callers
  // need no special case.
  EXPECT_TRUE(s->commitFrame());
  EXPECT_TRUE(s->save());
  EXPECT_EQ(s->getInt("TotalMoney"), 3);
  EXPECT_EQ(s->path(), "");
  EXPECT_EQ(s->pendingWrites(), 0u);
}

TEST_F(SettingsStoreTest, GlobalStoreFallsBackToMemory) {
  setStore(nullptr);
  store().setInt("SoundOn", 0);
  EXPECT_EQ(store().getInt("SoundOn", 1), 0);
  EXPECT_TRUE(store().commitFrame());

  auto s = openStore();
  ASSERT_NE(s, nullptr);
  setStore(s.get());
  EXPECT_EQ(&store(), s.get());
  // The file store has never seen this key and gives the fallback 1. The 0 written earlier stays
  // in the memory store and is found again once the pointer is cleared.
  EXPECT_EQ(store().getInt("SoundOn", 1), 1);
  setStore(nullptr);
  EXPECT_NE(&store(), s.get());
  EXPECT_EQ(store().getInt("SoundOn", 1), 0);
  // The memory store lives on after this test, so the key is removed for whichever test uses it
  // next.
  store().deleteAll();
}

TEST_F(SettingsStoreTest, OpenFailsCleanlyWhenTheFolderIsMissing) {
  LogRecorder log;
  std::string error;
  // The store does not create missing folders: it returns null and puts a one-line message naming
  // the file into the error string.
  auto s = SettingsStore::open(dir.file("no/such/folder/settings.db"), &error);
  EXPECT_EQ(s, nullptr);
  EXPECT_NE(error.find("settings.db"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // The warning belongs to files that were moved aside, and here there was nothing to move.
  EXPECT_EQ(log.count(LogKind::Warning), 0u);
}

// --- Unusable files ---------------------------------------------------------

// Builds a real store file with many keys, folded into the main file.
void makeFilledStore(const std::string& path) {
  auto s = SettingsStore::open(path);
  ASSERT_NE(s, nullptr);
  // 400 values of 100 bytes make at least 40000 bytes, far more than one page, so the file can
  // lose or damage some pages and keep others.
  for (int i = 0; i < 400; ++i) s->setString("Key" + std::to_string(i), std::string(100, 'x'));
  // The save matters: the callers edit the main file alone, and pages left in the log could hide
  // the damage.
  ASSERT_TRUE(s->save());
}

struct BadFile {
  const char* name;
  // A plain function pointer, so the lambdas in the table below cannot capture anything and get
  // the path as their argument.
  void (*make)(const std::string& path);
};

const BadFile kBadFiles[] = {
    {"garbage", [](const std::string& p) { writeFile(p, std::string(5000, '\x5a') + "not a database"); }},
    {"short garbage", [](const std::string& p) { writeFile(p, "hello"); }},
    {"truncated",
     [](const std::string& p) {
       makeFilledStore(p);
       // The first page survives with a header that still describes the full file, so the loss
       // shows only further in.
       std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
     }},
    {"cut inside the header",
     [](const std::string& p) {
       makeFilledStore(p);
       // An SQLite header is 100 bytes long, so 60 bytes end in the middle of it.
       std::filesystem::resize_file(p, 60);
     }},
    {"damaged page",
     [](const std::string& p) {
       makeFilledStore(p);
       std::string bytes = readFile(p);
       // With pages of 4096 bytes this overwrites bytes 4104 to 4495, inside the second page. The
       // file header and the whole first page stay as they were.
       for (std::size_t i = 4096 + 8; i < 4096 + 400 && i < bytes.size(); ++i) bytes[i] = '\xee';
       writeFile(p, bytes);
     }},
    {"foreign database",
     [](const std::string& p) {
       sqlite3* db = nullptr;
       sqlite3_open(p.c_str(), &db);
       // A perfectly valid database, but without the store's table. It must be kept aside, not
       // adopted or overwritten.
       sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)", nullptr,
                    nullptr, nullptr);
       sqlite3_close(db);
     }},
    {"schema format this SQLite does not read",
     [](const std::string& p) {
       // Header bytes 44..47 hold the schema format number (1 to 4); SQLite
       // refuses any other with "unsupported file format".
       makeFilledStore(p);
       std::string bytes = readFile(p);
       for (std::size_t i = 44; i < 48; ++i) bytes[i] = '\x05';
       writeFile(p, bytes);
     }},
    {"write version this SQLite does not write",
     [](const std::string& p) {
       // Found by fuzzing: header byte 18 above 2 makes the file read-only,
       // which SQLite tells only once the header is read; every commit failed.
       makeFilledStore(p);
       std::string bytes = readFile(p);
       // 0x1d is 29. The read version in the next byte is left alone, so the file can still be
       // opened and read.
       bytes[18] = '\x1d';
       writeFile(p, bytes);
     }},
    {"keys out of order",
     [](const std::string& p) {
       // Found by fuzzing: quick_check takes such a file as good, and a write
       // of the key then lands beside the row it should replace.
       makeFilledStore(p);
       std::string bytes = readFile(p);
       // The first match may be Key10 itself or one of Key100 to Key109; the changed letter breaks
       // the order in either case.
       const std::size_t at = bytes.find("Key10");
       ASSERT_NE(at, std::string::npos);
       bytes[at + 2] = 'z';  // "Kez10..." now sorts after every "Key..."
       writeFile(p, bytes);
     }},
    {"table rules edited",
     [](const std::string& p) {
       // Found by fuzzing: the file keeps the text of its table's rules, and
       // a changed range made every later commit of the game fail.
       makeFilledStore(p);
       std::string bytes = readFile(p);
       const std::size_t at = bytes.find("AND 2147483647");
       ASSERT_NE(at, std::string::npos);
       // Both texts are 14 characters long, so nothing behind them shifts and only the upper limit
       // changes, to 100.
       bytes.replace(at, 14, "AND 0000000100");
       writeFile(p, bytes);
     }},
    {"trigger added",
     [](const std::string& p) {
       makeFilledStore(p);
       sqlite3* db = nullptr;
       sqlite3_open(p.c_str(), &db);
       // The file stays sound as a database, but each insert would empty the table, so an added
       // schema object has to make it unusable.
       sqlite3_exec(db, "CREATE TRIGGER wipe AFTER INSERT ON settings BEGIN DELETE FROM settings; END", nullptr,
                    nullptr, nullptr);
       sqlite3_close(db);
     }},
    {"header of another version",
     [](const std::string& p) {
       makeFilledStore(p);
       sqlite3* db = nullptr;
       sqlite3_open(p.c_str(), &db);
       // SQLite stores this number for the application and gives it no meaning itself, so only the
       // store's own check can refuse the file.
       sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
       sqlite3_close(db);
     }},
};

TEST_F(SettingsStoreTest, UnusableFileIsMovedAsideAndTheStoreStartsEmpty) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    // A new folder for each case keeps the name .corrupt-1 free every time.
    ScratchDir d;
    const std::string p = d.file("settings.db");
    bad.make(p);
    // An ASSERT inside a maker returns only from the maker, so a half-made file is caught here
    // before the store opens it.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The bytes are read before the store opens the file, so that the comparison below proves it
    // was moved unchanged.
    const std::string original = readFile(p);

    LogRecorder log;
    std::string error;
    auto s = SettingsStore::open(p, &error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_TRUE(s->all().empty());
    EXPECT_EQ(readFile(p + ".corrupt-1"), original);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogKind::Warning);
    // The space after the path matters: without it the longer .corrupt-1 name alone would satisfy
    // the search.
    EXPECT_NE(log.lines[0].second.find(p + " "), std::string::npos) << log.lines[0].second;
    EXPECT_NE(log.lines[0].second.find(p + ".corrupt-1"), std::string::npos) << log.lines[0].second;

    // The new file works and keeps what is written to it.
    s->setInt("TotalMoney", 1);
    ASSERT_TRUE(s->commitFrame());
    // Closing first makes the second open read the value from disk. It must also log nothing, as
    // the replacement is a healthy file.
    s.reset();
    LogRecorder quiet;
    auto again = SettingsStore::open(p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getInt("TotalMoney"), 1);
    EXPECT_TRUE(quiet.lines.empty());
  }
}

TEST_F(SettingsStoreTest, MovedAsideFilesTakeTheFirstFreeNumberWithTheirLogs) {
  writeFile(path + ".corrupt-1", "an older one");
  // Number 2 is in use by a log alone. A number counts as free only if its log name is free too,
  // so the next file gets number 3.
  writeFile(path + ".corrupt-2-wal", "a stray log of another");
  writeFile(path, "garbage, the first");
  writeFile(path + "-wal", "its log");
  writeFile(path + "-shm", "its index");
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  // The store is closed here, since its file is overwritten with new garbage further down.
  s.reset();
  // Nothing that was there is overwritten.
  EXPECT_EQ(readFile(path + ".corrupt-1"), "an older one");
  EXPECT_EQ(readFile(path + ".corrupt-2-wal"), "a stray log of another");
  EXPECT_FALSE(exists(path + ".corrupt-2"));
  EXPECT_EQ(readFile(path + ".corrupt-3"), "garbage, the first");
  EXPECT_EQ(readFile(path + ".corrupt-3-wal"), "its log");
  EXPECT_EQ(readFile(path + ".corrupt-3-shm"), "its index");

  writeFile(path, "garbage, the second");
  s = openStore();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(readFile(path + ".corrupt-4"), "garbage, the second");
  EXPECT_EQ(readFile(path + ".corrupt-3"), "garbage, the first");
}

TEST_F(SettingsStoreTest, FolderInThePlaceOfTheFileIsMovedAside) {
  std::filesystem::create_directory(path);
  // The file inside shows that the folder is moved with its contents and not emptied or deleted.
  test::writeFile(path + "/keep.txt", "inside");
  LogRecorder log;
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(log.count(LogKind::Warning), 1u);
  EXPECT_EQ(readFile(path + ".corrupt-1/keep.txt"), "inside");
  s->setInt("TotalMoney", 4);
  EXPECT_TRUE(s->commitFrame());
}

TEST_F(SettingsStoreTest, LeftOverLogWithoutItsDatabaseIsMovedAside) {
  // SQLite looks for a database's log under exactly this name, so a stray one left in place would
  // end up beside the new database as if it were its own.
  writeFile(path + "-wal", "a log whose database is gone");
  LogRecorder log;
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(readFile(path + ".corrupt-1-wal"), "a log whose database is gone");
  EXPECT_EQ(log.count(LogKind::Warning), 1u);
  EXPECT_TRUE(s->all().empty());
}

TEST_F(SettingsStoreTest, EmptyFileIsTakenAsANewStore) {
  // SQLite takes a file of zero length as an empty database, so there is nothing to preserve and
  // no warning is due.
  writeFile(path, "");
  LogRecorder log;
  auto s = openStore();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(exists(path + ".corrupt-1"));
  s->setInt("TotalMoney", 8);
  EXPECT_TRUE(s->commitFrame());
}

TEST_F(SettingsStoreTest, HealthyFileIsNeverMovedAside) {
  makeFilledStore(path);
  LogRecorder log;
  // Opening and closing several times checks that a normal use of the file does not itself leave
  // something that the next open would refuse.
  for (int i = 0; i < 3; ++i) {
    auto s = openStore();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->all().size(), 400u);
  }
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(exists(path + ".corrupt-1"));
}

}  // namespace
}  // namespace sf
