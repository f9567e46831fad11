/*
 * Exercises the analytics client that turns each progression event into one line of JSON, appends
 * it to a file in the app's data folder and also keeps it in a bounded queue in memory. The two
 * outputs are independent: a failing or absent file does not stop the queue. The fixture supplies
 * a clock the tests can move, the captured log lines and a separate folder for each test. A last
 * group checks the string escaping on its own against the JSON library.
 */
#include "game/economy/analytics_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy_test_support.h"

namespace sf::game::test {
namespace {

class JsonlAnalyticsClientTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // One folder per test: ctest runs the tests of this suite side by side.
    dir_ = std::filesystem::path(SF_BINARY_DIR) /
           ("analytics_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    GameFixture::TearDown();
  }
  // A file that was never created gives an empty list and not an error, because getline fails at
  // once on a stream that did not open.
  std::vector<std::string> fileLines() {
    std::ifstream in(dir_ / JsonlAnalyticsClient::kFileName);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::filesystem::path dir_;
};

TEST_F(JsonlAnalyticsClientTest, AppendsOneLinePerEventToTheDataFolder) {
  engine_->app().dataDir = dir_.string();
  JsonlAnalyticsClient client;
  client.Initialize();
  client.Initialize();  // again on the next scene load: fine
  client.AddProgressionEvent(GAProgressionStatus::Start, "Level_Start", "LevelProgress");
  // Moves the time from 14:05:09 to 14:07:09, which shows that an event is stamped when it is
  // added and not when the client is initialised.
  clock_->advanceMinutes(2);
  client.AddProgressionEvent(GAProgressionStatus::Undefined, "SpringPenLevel_2", "LevelProgress");
  client.AddProgressionEvent(GAProgressionStatus::Complete, "Level_Complete", "LevelProgress");
  const std::vector<std::string> lines = fileLines();
  ASSERT_EQ(lines.size(), 3u);
  // Compared as raw text to pin the order of the keys and the lack of spaces; the later lines are
  // parsed, as only their values matter.
  EXPECT_EQ(
      lines[0],
      R"({"time":"2024-03-03 14:05:09","status":"start","progression01":"Level_Start","progression02":"LevelProgress"})");
  const auto second = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(second["time"], "2024-03-03 14:07:09");
  EXPECT_EQ(second["status"], "undefined");
  EXPECT_EQ(second["progression01"], "SpringPenLevel_2");
  EXPECT_EQ(nlohmann::json::parse(lines[2])["status"], "complete");
  EXPECT_EQ(client.InitializeCount(), 2);
  EXPECT_EQ(client.QueuedCount(), 3u);
  // Taking the queue hands over its lines, oldest first and identical to those in the file, and
  // leaves it empty.
  EXPECT_EQ(client.TakeQueued().front(), lines[0]);
  EXPECT_EQ(client.QueuedCount(), 0u);
}

TEST_F(JsonlAnalyticsClientTest, FailingWriteIsWarnedOnceAndPlayGoesOn) {
  // A file where the data folder should be: nothing can be written under it.
  const auto blocker = dir_ / "not-a-folder";
  std::ofstream(blocker) << "x";
  engine_->app().dataDir = blocker.string();
  JsonlAnalyticsClient client;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NO_THROW(client.AddProgressionEvent(GAProgressionStatus::Start, "Level_Start", "LevelProgress"));
  }
  // Three writes fail but only the first is reported, so a broken folder cannot flood the log. The
  // events stay in the queue all the same.
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("not-a-folder"), std::string::npos);
  EXPECT_EQ(client.QueuedCount(), 3u);
}

TEST_F(JsonlAnalyticsClientTest, QueueKeepsTheNewestLines) {
  JsonlAnalyticsClient client;  // no data folder: nothing is written
  // Five more than fit: E0 to E4 are pushed out and E5 becomes the oldest line left.
  for (std::size_t i = 0; i < JsonlAnalyticsClient::kMaxQueued + 5; ++i) {
    client.AddProgressionEvent(GAProgressionStatus::Undefined, "E" + std::to_string(i), "LevelProgress");
  }
  std::deque<std::string> q = client.TakeQueued();
  ASSERT_EQ(q.size(), JsonlAnalyticsClient::kMaxQueued);
  EXPECT_EQ(nlohmann::json::parse(q.front())["progression01"], "E5");
  EXPECT_TRUE(logLines.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / JsonlAnalyticsClient::kFileName));
}

// The line is written by hand; each text must come out as the JSON library
// writes it (quotes and backslashes escaped, control characters as escapes,
// UTF-8 as it is, invalid bytes replaced).
TEST(AnalyticsJsonText, WritesTextsAsTheJsonLibraryDoes) {
  // The text with a NUL needs its length of 8 given (3 + 1 + 4), or it would end at the NUL. The
  // invalid UTF-8 case has bytes that can never occur and, at its end, a two-byte sequence cut off
  // after its first byte.
  const std::vector<std::string> texts = {"",
                                          "Level_Start",
                                          "SpringPenLevel_12",
                                          "say \"hi\"",
                                          "back\\slash/",
                                          "tab\tnew\nline\r\b\f",
                                          std::string("nul\0byte", 8),
                                          "\x01\x1f\x7f",
                                          "金币+5",
                                          "bad \xff\xfe utf8 \xc3",
                                          "~!@#$%^&*()_+{}|:<>?"};
  for (const std::string& t : texts) {
    // Starts with some text to show that the function appends and keeps what is already there.
    std::string out = "prefix:";
    appendJsonString(out, t);
    // The arguments ask for compact output, leave non-ASCII text unescaped and replace invalid
    // bytes where the library would otherwise throw.
    EXPECT_EQ(out, "prefix:" + nlohmann::json(t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << t;
  }
}

}  // namespace
}  // namespace sf::game::test
