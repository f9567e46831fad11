/*
 * Drives the store's command-line tool in process and checks its exit code, its output and its
 * error text. The fixture hands each call the same file path, so what one call stores reaches the
 * next through that file. Some tests open a SettingsStore on the same path, to prepare data, to
 * check what the tool wrote or to stand in for a running game. Reads are held to leaving the
 * folder as it was, even when the file is unusable, while edits may create the folder, move a bad
 * file aside or be refused by the folder lock.
 */
#include "engine/store/store_tool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/data_folder_lock.h"
#include "engine/store/settings_store.h"
#include "store_test_support.h"

namespace sf {
namespace {

struct ToolResult {
  // In these tests 0 is success, 2 a request that cannot be met as given (wrong usage, a bad
  // integer, a missing key), and 1 a store that is unusable, held or cannot be opened.
  int code;
  std::string out;
  std::string err;
};

class StoreToolTest : public ::testing::Test {
 protected:
  ToolResult run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runStoreTool(path, args, out, err);
    return {code, out.str(), err.str()};
  }

  // Must stay declared before path: members are initialised in declaration order, and path is
  // built from dir.
  test::ScratchDir dir;
  std::string path = dir.file(kSettingsFileName);
};

// An error is exactly one line.
void expectOneLine(const std::string& err) {
  // Stops here on an empty string, on which back() would be undefined. The ASSERT leaves this
  // helper but not the test that called it.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), '\n');
  // The first newline must also be the last character: "ab\n" gives 2 == 3 - 1, while "a\nb\n"
  // gives 1 against 3 and fails.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(StoreToolTest, ListsAllKeysAsOneSortedJsonLine) {
  EXPECT_EQ(run({"list"}).out, "{}\n");
  EXPECT_EQ(run({"set", "TotalMoney", "1500"}).code, 0);
  EXPECT_EQ(run({"set", "SoundOn", "-0"}).code, 0);
  EXPECT_EQ(run({"set-text", "TheLastRunTime", "3/3/2024 14:5:9"}).code, 0);
  EXPECT_EQ(run({"set-text", "EndTime", "say \"hi\"\n音量"}).code, 0);
  EXPECT_EQ(run({"set", "Low", "-2147483648"}).code, 0);
  const ToolResult r = run({"list"});
  EXPECT_EQ(r.code, 0);
  // The order is by key, not by time of writing: TotalMoney was set first and comes last. The
  // quotes and the newline are escaped, the non-ASCII text is written as it is, and "-0" has
  // become 0.
  EXPECT_EQ(r.out,
            "{\"EndTime\":\"say \\\"hi\\\"\\n音量\",\"Low\":-2147483648,\"SoundOn\":0,"
            "\"TheLastRunTime\":\"3/3/2024 14:5:9\",\"TotalMoney\":1500}\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(StoreToolTest, ListReplacesBytesThatAreNotUtf8) {
  {
    auto s = SettingsStore::open(path);
    ASSERT_NE(s, nullptr);
    // The byte 0xFF cannot occur in UTF-8, so the list shows U+FFFD (EF BF BD) in its place. There
    // is no explicit commit: the write has to reach the file by the time the store closes at the
    // end of this block.
    s->setString("Bad", "a\xff");
  }
  const ToolResult r = run({"list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "{\"Bad\":\"a\xEF\xBF\xBD\"}\n");
}

TEST_F(StoreToolTest, GetPrintsTheValueOrFailsForAMissingKey) {
  run({"set", "SpringPenLevel", "12"});
  run({"set-text", "EndTime", "2024/3/3 14:5:9"});
  EXPECT_EQ(run({"get", "SpringPenLevel"}).out, "12\n");
  EXPECT_EQ(run({"get", "EndTime"}).out, "2024/3/3 14:5:9\n");
  const ToolResult missing = run({"get", "TotalMoney"});
  // A missing key leaves the output empty and fails, so a script cannot take the message for a
  // value.
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.out, "");
  expectOneLine(missing.err);
  EXPECT_NE(missing.err.find("TotalMoney"), std::string::npos);
}

TEST_F(StoreToolTest, WritesReachTheGameStore) {
  EXPECT_EQ(run({"set", "TotalMoney", "2147483647"}).code, 0);
  EXPECT_EQ(run({"set", "ElasticForceLevel", "3"}).code, 0);
  EXPECT_EQ(run({"set", "ElasticForceLevel", "4"}).code, 0);
  EXPECT_EQ(run({"set-text", "TheLastRunTime", ""}).code, 0);
  EXPECT_EQ(run({"delete", "ElasticForceLevel"}).code, 0);
  EXPECT_EQ(run({"delete", "NeverThere"}).code, 0);
  {
    auto s = SettingsStore::open(path);
    ASSERT_NE(s, nullptr);
    // The second set of ElasticForceLevel and its delete leave no trace, deleting an unknown key
    // succeeded, and the empty text remains as a key of its own rather than counting as absent.
    EXPECT_EQ(s->all(),
              (std::map<std::string, StoreValue>{{"TheLastRunTime", std::string()}, {"TotalMoney", 2147483647}}));
  }
  EXPECT_EQ(run({"clear"}).code, 0);
  auto s = SettingsStore::open(path);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->all().empty());
}

TEST_F(StoreToolTest, RunsBesideAnOpenGameStore) {
  auto game = SettingsStore::open(path);
  ASSERT_NE(game, nullptr);
  game->setInt("TotalMoney", 10);
  ASSERT_TRUE(game->commitFrame());
  // An open SettingsStore does not by itself hold the folder lock, so this edit goes through. The
  // game's later save must then add SpringPenLevel without undoing SoundOn.
  EXPECT_EQ(run({"set", "SoundOn", "0"}).code, 0);
  EXPECT_EQ(run({"get", "TotalMoney"}).out, "10\n");
  game->setInt("SpringPenLevel", 2);
  ASSERT_TRUE(game->save());
  game.reset();
  EXPECT_EQ(run({"list"}).out, "{\"SoundOn\":0,\"SpringPenLevel\":2,\"TotalMoney\":10}\n");
}

TEST_F(StoreToolTest, BadIntegerIsRefusedNamingTheKey) {
  run({"set", "TotalMoney", "7"});
  // The whole argument must be a plain decimal that fits 32 bits: 2147483648 and -2147483649 are
  // each one past a limit, and the twenty nines overflow 64 bits as well.
  for (const char* bad : {"", "abc", "12x", " 12", "12 ", "+5", "1.5", "2147483648", "-2147483649",
                          "99999999999999999999", "0x10", "--1"}) {
    SCOPED_TRACE(bad);
    const ToolResult r = run({"set", "TotalMoney", bad});
    EXPECT_EQ(r.code, 2);
    expectOneLine(r.err);
    EXPECT_NE(r.err.find("\"TotalMoney\""), std::string::npos) << r.err;
  }
  // None of the refused values replaced the 7.
  EXPECT_EQ(run({"get", "TotalMoney"}).out, "7\n");
}

TEST_F(StoreToolTest, WrongUsageIsOneLineAndExitCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"lsit"},
      {"list", "extra"},
      {"get"},
      {"get", "a", "b"},
      {"set", "TotalMoney"},
      {"set", "TotalMoney", "1", "2"},
      {"set-text", "EndTime"},
      {"delete"},
      {"clear", "now"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
    const ToolResult r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    expectOneLine(r.err);
  }
  // Wrong usage creates nothing.
  EXPECT_FALSE(test::exists(path));
}

// The files in a folder, each with its size and contents.
std::map<std::string, std::string> folderContents(const std::string& folder) {
  // Keyed by bare file name, so an added, missing or changed file shows up when two of these maps
  // are compared.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files[e.path().filename().string()] = test::readFile(e.path().string());
  return files;
}

TEST_F(StoreToolTest, AReadReportsAnUnusableFileAndLeavesItWhereAnEditMovesItAside) {
  // A real store whose schema format number (header bytes 44..47) this SQLite
  // does not read.
  std::string unreadable;
  {
    test::ScratchDir other;
    {
      auto s = SettingsStore::open(other.file("settings.db"));
      ASSERT_NE(s, nullptr);
      s->setInt("TotalMoney", 5);
      ASSERT_TRUE(s->save());
    }
    unreadable = test::readFile(other.file("settings.db"));
    // The opening bytes stay intact, so this file still looks like a SQLite database, unlike the
    // plain text tried beside it.
    unreadable.replace(44, 4, "\x05\x05\x05\x05");
  }
  for (const std::string& bytes : {std::string("definitely not a database"), unreadable}) {
    for (const std::vector<std::string>& read :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"get", "TotalMoney"}}) {
      SCOPED_TRACE(read[0] + " of " + bytes.substr(0, 6));
      // A new folder for each pass, so nothing an earlier pass left can affect the check of the
      // whole folder below.
      test::ScratchDir d;
      const std::string p = d.file(kSettingsFileName);
      test::writeFile(p, bytes);
      std::ostringstream out, err;
      EXPECT_EQ(runStoreTool(p, read, out, err), 1);
      EXPECT_EQ(out.str(), "");
      expectOneLine(err.str());
      EXPECT_NE(err.str().find(p + " is unusable"), std::string::npos) << err.str();
      EXPECT_EQ(folderContents(d.path().string()), (std::map<std::string, std::string>{{kSettingsFileName, bytes}}));
    }
    SCOPED_TRACE("set on " + bytes.substr(0, 6));
    test::ScratchDir d;
    const std::string p = d.file(kSettingsFileName);
    test::writeFile(p, bytes);
    std::ostringstream out, err;
    // The edit succeeds on a new store, yet still writes one line to the error stream saying where
    // the old file went.
    EXPECT_EQ(runStoreTool(p, {"set", "TotalMoney", "7"}, out, err), 0);
    expectOneLine(err.str());
    EXPECT_NE(err.str().find(p + ".corrupt-1"), std::string::npos) << err.str();
    EXPECT_EQ(test::readFile(p + ".corrupt-1"), bytes);
  }
}

TEST_F(StoreToolTest, AReadChangesNothingInTheFolder) {
  {
    auto s = SettingsStore::open(path);
    ASSERT_NE(s, nullptr);
    s->setInt("TotalMoney", 990);
    s->setString("TheLastRunTime", "3/3/2024 14:5:9");
  }
  const auto before = folderContents(dir.path().string());
  ASSERT_EQ(before.size(), 1u) << "the store left more than its file";
  // The time stamp catches a rewrite with identical bytes, which comparing contents would miss.
  const auto stamp = std::filesystem::last_write_time(path);
  EXPECT_EQ(run({"list"}).out, "{\"TheLastRunTime\":\"3/3/2024 14:5:9\",\"TotalMoney\":990}\n");
  EXPECT_EQ(run({"get", "TotalMoney"}).out, "990\n");
  EXPECT_EQ(folderContents(dir.path().string()), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

// What a killed game leaves: commits in the write-ahead log, not yet folded
// into the file. A read sees them.
TEST_F(StoreToolTest, AReadSeesWhatAKilledGameLeftInItsLog) {
  test::ScratchDir game;
  auto s = SettingsStore::open(game.file(kSettingsFileName));
  ASSERT_NE(s, nullptr);
  s->setInt("TotalMoney", 990);
  ASSERT_TRUE(s->commitFrame());
  // The files as they lie at this moment, while the game holds them open.
  for (const char* side : {"", "-wal", "-shm"})
    if (test::exists(game.file(kSettingsFileName) + side))
      test::writeFile(path + side, test::readFile(game.file(kSettingsFileName) + side));
  // Without a filled log the reads below would prove nothing about recovering commits from it.
  ASSERT_GT(test::readFile(path + "-wal").size(), 0u);
  EXPECT_EQ(run({"get", "TotalMoney"}).out, "990\n");
  EXPECT_EQ(run({"list"}).out, "{\"TotalMoney\":990}\n");
}

TEST_F(StoreToolTest, AReadOfAFolderWithNoStoreIsEmptyAndMakesNothing) {
  const std::string missing = dir.file("new/folder");
  std::ostringstream out, err;
  EXPECT_EQ(runStoreTool(missing + "/" + kSettingsFileName, {"list"}, out, err), 0);
  EXPECT_EQ(out.str(), "{}\n");
  EXPECT_EQ(err.str(), "");
  std::ostringstream out2, err2;
  // With no store at all, a get fails as for any missing key, with 2 and not 1.
  EXPECT_EQ(runStoreTool(missing + "/" + kSettingsFileName, {"get", "TotalMoney"}, out2, err2), 2);
  EXPECT_FALSE(test::exists(dir.file("new")));
}

TEST_F(StoreToolTest, AnEditMakesTheDataFolderAsTheGameDoes) {
  // Two levels of folder are missing here, and the edit has to make both.
  const std::string p = dir.file("new/folder/") + kSettingsFileName;
  std::ostringstream out, err;
  EXPECT_EQ(runStoreTool(p, {"set", "TotalMoney", "100000"}, out, err), 0) << err.str();
  std::ostringstream listed, err2;
  EXPECT_EQ(runStoreTool(p, {"list"}, listed, err2), 0);
  EXPECT_EQ(listed.str(), "{\"TotalMoney\":100000}\n");
}

TEST_F(StoreToolTest, AnEditIsRefusedWhileTheFolderIsHeldAndAReadIsNot) {
  ASSERT_EQ(run({"set", "TotalMoney", "5"}).code, 0);
  std::string why;
  // This also shows that the tool's own edit above did not keep the folder locked. The lock is
  // taken by the test process under the name "game", which is why the refusal must quote that name
  // and this process's number.
  auto game = DataFolderLock::take(dir.path().string(), "game", &why);
  ASSERT_NE(game, nullptr) << why;
  for (const std::vector<std::string>& edit :
       {std::vector<std::string>{"set", "TotalMoney", "100000"}, std::vector<std::string>{"clear"}}) {
    SCOPED_TRACE(edit[0]);
    const ToolResult r = run(edit);
    EXPECT_EQ(r.code, 1);
    expectOneLine(r.err);
    EXPECT_NE(r.err.find("the data folder " + dir.path().string() + " is in use by the game (process " +
                         std::to_string(::getpid()) + ")"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(run({"get", "TotalMoney"}).out, "5\n");
  // Releasing the lock is enough for edits to work again.
  game.reset();
  EXPECT_EQ(run({"set", "TotalMoney", "6"}).code, 0);
  EXPECT_EQ(run({"get", "TotalMoney"}).out, "6\n");
}

TEST_F(StoreToolTest, StoreThatCannotBeOpenedIsAnError) {
  // The data folder's name is taken by a plain file.
  test::writeFile(dir.file("plain"), "x");
  // Here even list fails with 1, whereas a folder that merely does not exist lists as empty with
  // 0.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, std::vector<std::string>{"set", "TotalMoney", "1"}}) {
    SCOPED_TRACE(args[0]);
    std::ostringstream out, err;
    const int code = runStoreTool(dir.file("plain/settings.db"), args, out, err);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out.str(), "");
    expectOneLine(err.str());
  }
}

}  // namespace
}  // namespace sf
