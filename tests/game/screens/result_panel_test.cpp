/*
 * Checks what the result panel shows when its object is switched on: the run distance as text and
 * a pop of the panel picture. The tests first build a scene with the panel off, then switch it on
 * and run one frame, which takes the distance and starts the pop. Most of them set the distance
 * straight on a bar that does not update, while the last one lets a live bar work it out and
 * compares the two texts.
 */
#include "game/screens/result_panel.h"

#include <gtest/gtest.h>

#include "game/run/progress_bar.h"
#include "game_scene_test.h"

namespace sf::game::test {
namespace {

class ResultPanelTest : public GameSceneTest {
 protected:
  // The bar's own updates are kept out of the way: its object is off, so the
  // distance is the value the test sets.
  void build(float currentLength) {
    load(R"({"objects": [
      {"name": "Result", "active": false, "components": [{"type": "ResultPanel", "id": "result"}],
       "children": [
         {"name": "Panel", "scale": [0.5, 0.5, 0.5], "components": [{"type": "Image"}]},
         {"name": "Record", "components": [{"type": "Text"}]}]}]})");
    GameObject& barObject = engine_->scene().createObject("Bar");
    // Switched off before the component is added, so the bar gets no active frame that could
    // change the length set below.
    barObject.setActive(false);
    ProgressBar& bar = barObject.addComponent<ProgressBar>();
    bar.currentLength = currentLength;
    ResultPanel& panel = component<ResultPanel>("Result");
    panel.panel = &component<Image>("Result/Panel");
    panel.recordText = &component<Text>("Result/Record");
    panel.progress = &bar;
    frames(2);
  }
  void open() { object("Result").setActive(true); }
};

TEST_F(ResultPanelTest, RecordShowsTheRunDistanceWhenItOpens) {
  struct Case {
    float length;
    const char* shown;
  };
  // Whole distances show no decimal point, so 100.0 gives "100m", while 12.3 keeps its decimal.
  // Negative distances keep their sign.
  const Case cases[] = {{12.3f, "12.3m"}, {100.0f, "100m"}, {-7.9f, "-7.9m"}, {0.0f, "0m"}, {1234.5f, "1234.5m"}};
  for (const Case& c : cases) {
    build(c.length);
    EXPECT_EQ(component<Text>("Result/Record").text, "") << "nothing before the panel opens";
    open();
    frames(1);
    EXPECT_EQ(component<Text>("Result/Record").text, c.shown);
  }
}

TEST_F(ResultPanelTest, RecordIsTakenOnceAtTheFirstFrame) {
  build(50.0f);
  open();
  frames(1);
  // The distance changes while the panel is open, and the text must stay at 50m.
  engine_->scene().findComponents<ProgressBar>(true).front()->currentLength = 80.0f;
  frames(10);
  EXPECT_EQ(component<Text>("Result/Record").text, "50m");
}

TEST_F(ResultPanelTest, PopOvershootsOnEveryAxisThenSettlesAtOne) {
  build(10.0f);
  open();
  frames(1);
  const double opened = now();
  GameObject& panel = object("Result/Panel");
  // The scale starts at 0.5, peaks at 1.1 after 0.3 s and is back at 1 after 0.6 s.
  runUntil(opened + 0.3);
  EXPECT_EQ(panel.localScale(), Vec3(1.1f, 1.1f, 1.1f));
  frames(1);
  EXPECT_LT(panel.localScale().z, 1.1f);
  EXPECT_GT(panel.localScale().z, 1.0f);
  runUntil(opened + 0.6);
  EXPECT_EQ(panel.localScale(), Vec3(1, 1, 1));
}

TEST_F(ResultPanelTest, RecordReadsTheSameAsTheDistanceBar) {
  for (float x : {7.9f, 20.37f, 1.25f, 1507.05f, -3.0f}) {
    load(R"({"objects": [
      {"name": "Player", "tag": "Player", "position": [0, 1, 0]},
      {"name": "Bar", "id": "bar", "components": [{"type": "ProgressBar", "fields": {
         "firstFlyLength": 12.5, "currentLevelLength": 3000, "progressText": "@barText"}}],
       "children": [{"name": "Label", "id": "barText", "components": [{"type": "Text"}]}]},
      {"name": "Result", "active": false, "components": [{"type": "ResultPanel", "fields": {
         "panel": "@panel", "recordText": "@record", "progress": "@bar"}}],
       "children": [
         {"name": "Panel", "id": "panel", "components": [{"type": "Image"}]},
         {"name": "Record", "id": "record", "components": [{"type": "Text"}]}]}]})");
    frames(2);
    object("Player").setPosition({x, 1, 0});
    frames(1);
    open();
    frames(1);
    const std::string& bar = component<Text>("Bar/Label").text;
    // Without this, two empty texts would compare equal below and the test would pass with nothing
    // shown.
    EXPECT_FALSE(bar.empty());
    EXPECT_EQ(component<Text>("Result/Record").text, bar) << x;
  }
}

}  // namespace
}  // namespace sf::game::test
