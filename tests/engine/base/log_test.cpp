/*
 * Checks that the pieces of one log call reach subscribed listeners as a single line with its
 * kind. A Heard object listens for the length of a test and stores what it is told. The tests then
 * compare the stored lines, including one logged from inside a listener.
 */
#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sf {
namespace {

struct Heard {
  std::vector<std::pair<LogKind, std::string>> lines;
  Log::Token token;
  // The listener captures this, so a Heard must stay where it was built. Declaring lines before
  // token makes the vector exist before the subscription starts.
  Heard() : token(Log::subscribe([this](LogKind k, const std::string& m) { lines.emplace_back(k, m); })) {}
  ~Heard() { Log::unsubscribe(token); }
};

TEST(LogTest, PiecesMakeOneLineOfTheirKind) {
  Heard heard;
  const std::string clip = "Bounce";
  Log::info("[VibratorManager]:Trigger", "3");
  Log::info("AudioManager:PlaySFX", clip);
  Log::info("待机总时间差(分钟)：", "61", "（", "1", "小时", "1", "分钟）");
  Log::warning("settings: ", std::string(200, 'x'), "");
  Log::info("", "");
  ASSERT_EQ(heard.lines.size(), 5u);
  EXPECT_EQ(heard.lines[0], std::pair(LogKind::Log, std::string("[VibratorManager]:Trigger3")));
  EXPECT_EQ(heard.lines[1].second, "AudioManager:PlaySFXBounce");
  EXPECT_EQ(heard.lines[2].second, "待机总时间差(分钟)：61（1小时1分钟）");
  EXPECT_EQ(heard.lines[3], std::pair(LogKind::Warning, "settings: " + std::string(200, 'x')));
  EXPECT_EQ(heard.lines[4].second, "");
}

// A listener that logs a joined line while it is told one: both arrive whole.
TEST(LogTest, JoinedLineWrittenFromAListenerLeavesTheOuterLineWhole) {
  Heard heard;
  bool inner = false;
  const Log::Token echo = Log::subscribe([&inner](LogKind, const std::string& m) {
    // The echo listener hears its own line too; without this flag each echo would log another.
    if (inner) return;
    inner = true;
    Log::info("echo of ", m);
  });
  Log::info("outer ", "line");
  Log::unsubscribe(echo);
  ASSERT_EQ(heard.lines.size(), 2u);
  EXPECT_EQ(heard.lines[0].second, "outer line");
  EXPECT_EQ(heard.lines[1].second, "echo of outer line");
}

}  // namespace
}  // namespace sf
