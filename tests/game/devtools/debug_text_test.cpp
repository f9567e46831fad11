/*
 * Exercises the on-screen log label: in developer mode it subscribes to the log and replaces its
 * Text with the newest message, wrapped in a colour tag that depends on the log kind. The fixture
 * loads a scene with one Console object and runs a frame so that the label is listening before a
 * test logs anything. The remaining tests cover the subscription itself, which must not exist
 * outside developer mode and must end with the object.
 */
#include "game/devtools/debug_text.h"

#include <gtest/gtest.h>

#include "../screens/game_scene_test.h"

namespace sf::game::test {
namespace {

class DebugTextTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // Has to be on before the scene's first frame, or the label hides itself and never subscribes.
    engine_->app().developerMode = true;
    load(R"({"objects": [{"name": "Console", "components": [{"type": "Text"}, {"type": "DebugText"}]}]})");
    frames(1);
  }
  const std::string& shown() { return component<Text>("Console").text; }
};

TEST_F(DebugTextTest, WrapsEachKindInItsColour) {
  struct Case {
    LogKind kind;
    const char* shown;
  };
  const Case cases[] = {
      {LogKind::Error, "<color=#FF0000>boom</color>"},
      {LogKind::Assertion, "<color=#0000ff>boom</color>"},
      {LogKind::Warning, "<color=#EEEE00>boom</color>"},
      {LogKind::Log, "<color=#000000>boom</color>"},
      {LogKind::Exception, "boom"},
  };
  // No frame runs between write and check, since the label changes within the write call.
  // Exception is the one kind passed through without a tag.
  for (const Case& c : cases) {
    Log::write(c.kind, "boom");
    EXPECT_EQ(shown(), c.shown) << logKindName(c.kind);
  }
}

TEST_F(DebugTextTest, EmptyAndMarkedUpMessages) {
  Log::info("");
  EXPECT_EQ(shown(), "<color=#000000></color>");
  Log::warning("a<color=#FF0000>b</color>c");
  EXPECT_EQ(shown(), "<color=#EEEE00>a<color=#FF0000>b</color>c</color>");
  Log::info("***截图成功:x.png");
  EXPECT_EQ(shown(), "<color=#000000>***截图成功:x.png</color>");
}

TEST_F(DebugTextTest, OnlyTheLatestMessageOfAFrameShows) {
  engine_->queueInput([] {
    Log::info("first");
    Log::error("second");
  });
  frames(1);
  EXPECT_EQ(shown(), "<color=#FF0000>second</color>");
}

TEST_F(GameSceneTest, OutsideDeveloperModeTheLogLabelIsHiddenAndListensToNothing) {
  // Counts are compared with a starting value because the test fixture may have subscribers of its
  // own.
  const std::size_t before = Log::subscriberCount();
  load(
      R"({"objects": [{"name": "Console", "components": [{"type": "Text", "fields": {"text": "dev"}}, {"type": "DebugText"}]}]})");
  frames(1);
  EXPECT_EQ(Log::subscriberCount(), before);
  Log::error("boom");
  EXPECT_EQ(component<Text>("Console").text, "dev");
  EXPECT_FALSE(component<Text>("Console").enabled());
}

TEST_F(DebugTextTest, StopsListeningWhenDestroyed) {
  const std::size_t before = Log::subscriberCount();
  engine_->scene().destroy(object("Console"));
  frames(1);
  EXPECT_EQ(Log::subscriberCount(), before - 1);
  Log::info("after the label is gone");  // reaches nobody, harms nothing
  engine_->scene().reload();
  frames(1);
  Log::info("again");
  EXPECT_EQ(shown(), "<color=#000000>again</color>");
  // The reloaded Console subscribes once again, so the count is back where it started.
  EXPECT_EQ(Log::subscriberCount(), before);
}

}  // namespace
}  // namespace sf::game::test
