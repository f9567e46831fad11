/*
 * Checks how the best distance is kept between runs and shown in the scene. A test puts a best
 * into the store, loads the scene, sets the progress bar's fields by hand, runs frames and reads
 * back the store, marker, tick and texts. The store counts whole tenths of a metre while the bar
 * counts metres, so 12345 stands for 1234.5 m. The store has to be filled before the load, and a
 * run's length has to be set before the result panel opens, because the opening decides the
 * verdict.
 */
#include "game/screens/best_distance.h"

#include <gtest/gtest.h>

#include <string>

#include "game/run/progress_bar.h"
#include "game_scene_test.h"

namespace sf::game::test {
namespace {

// The bar's own updates are kept out of the way (its object is off), so its
// distance, launch distance and level are what a test sets.
const char* kScene = R"({"objects": [
  {"name": "Bar", "active": false, "components": [
    {"type": "ProgressBar", "id": "bar", "fields": {"currentLevelLength": 1000}}], "children": [
    {"name": "Road", "components": [{"type": "Text", "id": "road"}]},
    {"name": "Goal", "components": [{"type": "Text", "id": "goal"}]},
    {"name": "Tick", "id": "tick", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0.5],
      "anchorMax": [0, 0.5]}}, {"type": "Image", "id": "tickImage", "fields": {"color": [1, 0.8, 0.2, 1]}}]}]},
  {"name": "Marker", "id": "marker", "position": [0, 0.3, 2]},
  {"name": "Result", "id": "result", "active": false, "children": [
    {"name": "NewBest", "id": "newBest", "components": [{"type": "Text", "fields": {"text": "NEW BEST!"}}]},
    {"name": "BestText", "components": [{"type": "Text", "id": "bestText"}]}]},
  {"name": "Best", "components": [{"type": "BestDistance", "fields": {
    "progressBar": "@bar", "marker": "@marker", "tick": "@tick", "tickImage": "@tickImage",
    "passedColor": [1, 1, 1, 1], "roadText": "@road", "goalText": "@goal", "resultPanel": "@result",
    "newBest": "@newBest", "bestText": "@bestText"}}]}]})";

// The store outlives a scene load, so calling start() again within a test plays the next run with
// whatever the last one kept.
class BestDistanceTest : public GameSceneTest {
 protected:
  // A new scene load with `stored` (tenths of a metre) in the store, or the
  // store as it is.
  void start() {
    load(kScene);
    frames(1);
  }
  void start(std::int32_t stored) {
    store_->setInt("BestDistance", stored);
    start();
  }
  ProgressBar& bar() { return component<ProgressBar>("Bar"); }
  BestDistance& best() { return component<BestDistance>("Best"); }
  // The run ends at `length` metres and the result panel opens.
  void finish(float length) {
    // The length gets a frame of its own while the panel is still closed, so a verdict can only
    // come from the opening that follows.
    bar().currentLength = length;
    frames(1);
    object("Result").setActive(true);
    frames(1);
  }
  // Asks for the whole hierarchy, so this is false while the result panel is closed, whatever the
  // label's own flag says.
  bool newBestShown() { return object("Result/NewBest").activeInHierarchy(); }
  const Text& bestText() { return component<Text>("Result/BestText"); }
  float tickAt() { return object("Bar/Tick").getComponent<UiRect>()->anchorMin.x; }
  // The tick is hidden by a zero scale and not by its active flag, so the scale is what tells.
  bool tickShown() { return object("Bar/Tick").localScale().x > 0; }
};

TEST_F(BestDistanceTest, TheFirstRunIsANewBestAndIsKept) {
  start();
  EXPECT_EQ(best().Best(), 0);
  EXPECT_FALSE(object("Marker").activeSelf()) << "no marker before there is a best";
  EXPECT_FALSE(tickShown());
  finish(1234.5f);
  EXPECT_TRUE(newBestShown());
  EXPECT_FALSE(bestText().enabled());
  // 1234.5 m is 12345 tenths. The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(store_->getInt("BestDistance", -1), 12345);

  // The next run's scene reads it.
  start();
  EXPECT_EQ(best().Best(), 12345);
  EXPECT_TRUE(object("Marker").activeSelf());
  EXPECT_EQ(bestText().text, "BEST 1234.5m");
  EXPECT_FALSE(newBestShown());
}

TEST_F(BestDistanceTest, OnlyALongerRunBeatsTheBest) {
  struct Case {
    float length;
    bool beaten;
    std::int32_t kept;
  };
  // The best is 1000.0 m. 1000.04 m is 10000.4 tenths and counts as 10000, a tie that does not
  // beat it, while 1000.1 m gives 10001. 2.5e9 m would be 2.5e10 tenths, more than 32 bits hold,
  // so the largest value is kept.
  const Case cases[] = {
      {900.0f, false, 10000}, {1000.0f, false, 10000}, {1000.04f, false, 10000},    // the same tenth
      {1000.1f, true, 10001}, {-7.9f, false, 10000},   {2.5e9f, true, 2147483647},  // saturated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Puts the best back to 1000.0 m, so a case that beat it does not raise the bar for the next
    // one.
    start(10000);
    finish(c.length);
    EXPECT_EQ(best().Beaten(), c.beaten);
    EXPECT_EQ(newBestShown(), c.beaten);
    EXPECT_EQ(bestText().enabled(), !c.beaten);
    EXPECT_EQ(store_->getInt("BestDistance", -1), c.kept);
  }
}

TEST_F(BestDistanceTest, TheBestIsJudgedOnceWhenThePanelOpens) {
  start(5000);
  bar().currentLength = 800.0f;  // beyond the best in flight: no verdict yet
  frames(3);
  EXPECT_FALSE(newBestShown());
  EXPECT_EQ(store_->getInt("BestDistance", -1), 5000);
  // The verdict takes the length at the opening, 600 m, and not the 800 m reached earlier. The 900
  // m set afterwards must leave the stored 6000 alone.
  finish(600.0f);
  bar().currentLength = 900.0f;
  frames(3);
  EXPECT_EQ(store_->getInt("BestDistance", -1), 6000);
}

TEST_F(BestDistanceTest, TheMarkerStandsWhereTheCountedDistanceReachesTheBest) {
  start(15000);
  // At the shop, no launch distance yet: the distance counts from X = 7.9.
  EXPECT_FLOAT_EQ(object("Marker").position().x, 1507.9f);
  // With 600 m already counted for the launch, the marker moves back by as much: 1500 - 600 + 7.9
  // = 907.9. Its height and depth stay as the scene set them.
  bar().firstFlyLength = 600.0f;  // during and after the launch rise
  frames(1);
  const Vec3 at = object("Marker").position();
  EXPECT_FLOAT_EQ(at.x, 907.9f);
  EXPECT_FLOAT_EQ(at.y, 0.3f);
  EXPECT_FLOAT_EQ(at.z, 2.0f);
  // A character there counts exactly the best.
  EXPECT_FLOAT_EQ(ProgressBar::LengthAt(at.x, bar().firstFlyLength), 1500.0f);
}

TEST_F(BestDistanceTest, TheBarShowsTheBestsShareOfTheLevelAndTheLevelItCountsTo) {
  start(15000);
  EXPECT_EQ(component<Text>("Bar/Road").text, "ROAD 1");
  EXPECT_EQ(component<Text>("Bar/Goal").text, "1000m");
  EXPECT_FALSE(tickShown()) << "a best of 1500 m lies beyond the first level's 1000 m";

  // The best now lies within the level, so the tick appears at 1500 / 3000 = 0.5 of the bar.
  bar().ChangeSlider(2, 3000);
  frames(1);
  EXPECT_EQ(component<Text>("Bar/Road").text, "ROAD 2");
  EXPECT_EQ(component<Text>("Bar/Goal").text, "3000m");
  EXPECT_GT(object("Bar/Road").localScale().x, 1.0f) << "the change pops";
  EXPECT_TRUE(tickShown());
  EXPECT_FLOAT_EQ(tickAt(), 0.5f);
  // The current length is still short of the best, so the tick keeps the colour from the scene.
  const Color before = component<Image>("Bar/Tick").color;
  EXPECT_EQ(before, (Color{1, 0.8f, 0.2f, 1}));

  bar().currentLength = 1500.1f;  // past the best
  frames(1);
  EXPECT_EQ(component<Image>("Bar/Tick").color, (Color{1, 1, 1, 1}));

  // The same best is a smaller share of a longer level: 1500 / 6000 = 0.25.
  bar().ChangeSlider(3, 6000);
  frames(1);
  EXPECT_FLOAT_EQ(tickAt(), 0.25f);
  EXPECT_EQ(component<Text>("Bar/Road").text, "ROAD 3");
  EXPECT_EQ(component<Text>("Bar/Goal").text, "6000m");
}

TEST_F(BestDistanceTest, ADamagedOrHandEditedBestIsMendedWithOneWarning) {
  struct Case {
    const char* what;
    void (*store)(SettingsStore&);
    const char* warning;
  };
  const Case cases[] = {
      {"below 0", [](SettingsStore& s) { s.setInt("BestDistance", -5); },
       "settings: stored BestDistance -5 is below 0; using 0"},
      {"a text", [](SettingsStore& s) { s.setString("BestDistance", "far\naway"); },
       "settings: stored BestDistance \"far\\naway\" is a text, not a whole number; using 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.store(*store_);
    // Drops what earlier cases logged, so the count of one below covers this load alone.
    lines_.clear();
    start();
    EXPECT_EQ(countLines(c.warning), 1);
    EXPECT_EQ(lines_.size(), 1u);
    EXPECT_EQ(best().Best(), 0);
    EXPECT_FALSE(object("Marker").activeSelf());
    EXPECT_EQ(store_->getInt("BestDistance", -1), 0) << "written back as a number";
    // The game goes on: the run is the new best and is kept.
    finish(321.0f);
    EXPECT_TRUE(newBestShown());
    EXPECT_EQ(store_->getInt("BestDistance", -1), 3210);
    // The store now holds the valid 3210 from the finished run, so the next load has nothing to
    // warn about.
    lines_.clear();
    start();
    EXPECT_TRUE(lines_.empty()) << "mended once";
  }
}

}  // namespace
}  // namespace sf::game::test
