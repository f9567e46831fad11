/*
 * Checks that the road banner appears when the bar's level length changes to that of a new road,
 * and hides again after its show time. The tests write the length straight into the bar, run a
 * frame for the banner to notice, then read its scale and name text. A scale of zero means hidden
 * and a scale of one fully shown.
 */
#include "game/screens/road_banner.h"

#include <gtest/gtest.h>

#include "game/run/progress_bar.h"
#include "game_scene_test.h"

namespace sf::game::test {
namespace {

class RoadBannerTest : public GameSceneTest {
 protected:
  // A bar whose own update is off (no player): the level length is what the
  // test sets, as a road change's ChangeSlider would.
  void SetUp() override {
    // The base makes the engine and the store, so it has to run before the scene can load.
    GameSceneTest::SetUp();
    load(R"({"objects": [
      {"name": "Bar", "id": "bar", "components": [{"type": "ProgressBar", "fields": {"currentLevelLength": 1000}}]},
      {"name": "Banner", "components": [{"type": "RoadBanner", "fields": {
         "progressBar": "@bar", "nameText": "@name", "roadNames": ["MEADOW", "DESERT", "GLACIER"], "showTime": 2}}],
       "children": [{"name": "Name", "id": "name", "components": [{"type": "Text"}]}]}]})");
    // Switched off before the first frame, so the bar cannot overwrite the lengths the tests set.
    bar().setEnabled(false);
    frames(2);
  }
  ProgressBar& bar() { return component<ProgressBar>("Bar"); }
  GameObject& banner() { return object("Banner"); }
  const std::string& name() { return component<Text>("Banner/Name").text; }
};

TEST_F(RoadBannerTest, HiddenUntilTheRoadChanges) {
  EXPECT_EQ(banner().localScale(), Vec3(0, 0, 0));
  frames(30);
  EXPECT_EQ(banner().localScale(), Vec3(0, 0, 0));
  EXPECT_EQ(name(), "");
}

TEST_F(RoadBannerTest, EachChangeShowsTheNewRoadThenHides) {
  struct Change {
    float levelLength;
    const char* name;
  };
  // Three names serve four changes, so the fourth road, at 12000, starts again with the first
  // name.
  for (Change c : {Change{3000, "DESERT"}, Change{6000, "GLACIER"}, Change{12000, "MEADOW"}, Change{24000, "DESERT"}}) {
    SCOPED_TRACE(c.levelLength);
    bar().currentLevelLength = c.levelLength;
    frames(1);
    const double shown = now();
    EXPECT_EQ(name(), c.name);
    runUntil(shown + 0.5);
    EXPECT_EQ(banner().localScale(), Vec3(1, 1, 1));
    // With a showTime of 2 the banner is still full size at 1.9 s and has gone by 2.5 s.
    runUntil(shown + 1.9);
    EXPECT_EQ(banner().localScale(), Vec3(1, 1, 1)) << "still up";
    runUntil(shown + 2.5);
    EXPECT_EQ(banner().localScale(), Vec3(0, 0, 0));
  }
}

TEST_F(RoadBannerTest, ALengthNoChangeSetsShowsNothing) {
  // The starting length, one just short of 3000, zero, and the next doubling after 24000.
  for (float length : {1000.0f, 2999.0f, 0.0f, 48000.0f}) {
    bar().currentLevelLength = length;
    frames(20);
    EXPECT_EQ(banner().localScale(), Vec3(0, 0, 0)) << length;
  }
  EXPECT_EQ(RoadBanner::LevelForLength(3000), 2);
  EXPECT_EQ(RoadBanner::LevelForLength(6000), 3);
  EXPECT_EQ(RoadBanner::LevelForLength(12000), 1);
  EXPECT_EQ(RoadBanner::LevelForLength(24000), 2);
}

TEST_F(RoadBannerTest, AChangeWhileUpShowsTheNewNameForItsWholeTime) {
  bar().currentLevelLength = 3000;
  frames(1);
  // The second change comes about 1.5 s into the first showing. Being up 1.9 s later, some 3.4 s
  // after the first change, proves that the time starts afresh.
  runUntil(now() + 1.5);
  bar().currentLevelLength = 6000;
  frames(1);
  const double second = now();
  EXPECT_EQ(name(), "GLACIER");
  runUntil(second + 1.9);
  EXPECT_EQ(banner().localScale(), Vec3(1, 1, 1));
  runUntil(second + 2.5);
  EXPECT_EQ(banner().localScale(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace sf::game::test
