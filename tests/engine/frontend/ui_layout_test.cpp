#include "engine/frontend/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/store/settings_store.h"

namespace sf::frontend {
namespace {

class UiLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    engine_->scene().loadText(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceSize": [1080, 1920]}}],
       "children": [
         {"name": "Play", "position": [0, 200, 0],
          "components": [{"type": "UiRect", "fields": {"size": [400, 200]}},
                         {"type": "Image", "fields": {"sprite": "button"}},
                         {"type": "Button"}],
          "children": [
            {"name": "Label", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
                                            {"type": "Text", "fields": {"text": "GO"}}]}]},
         {"name": "Corner", "position": [20, -20, 0],
          "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [100, 100]}},
                         {"type": "Image"}, {"type": "Button"}]},
         {"name": "Cover", "active": false,
          "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
                         {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]}
       ]}]})",
                              "ui.json");
  }
  void TearDown() override {
    engine_.reset();
    setStore(nullptr);
  }
  Button* buttonOf(const char* path) { return engine_->scene().findByPath(path)->getComponent<Button>(); }
  Button* hit(int w, int h, float x, float y) { return hitTestButton(layoutUi(engine_->scene(), w, h), {x, y}); }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(UiLayoutTest, TheReferenceSizeFitsTheScreenWhole) {
  struct Case {
    int w, h;
    float pixelsPerUnit, unitsWide, unitsHigh;
  };
  const Case cases[] = {
      {540, 960, 0.5f, 1080, 1920},              // the reference's shape
      {1080, 2340, 1.0f, 1080, 2340},            // a taller phone gains height
      {900, 500, 500.0f / 1920, 3456, 1920},     // a wide window gains width
      {1536, 2048, 2048.0f / 1920, 1440, 1920},  // a tablet: still 1920 high
      {360, 640, 1.0f / 3, 1080, 1920},
  };
  for (const Case& c : cases) {
    UiLayout l = layoutUi(engine_->scene(), c.w, c.h);
    ASSERT_EQ(l.canvases.size(), 1u);
    EXPECT_FLOAT_EQ(l.canvases[0].pixelsPerUnit, c.pixelsPerUnit) << c.w << "x" << c.h;
    EXPECT_NEAR(l.canvases[0].size.x, c.unitsWide, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(l.canvases[0].size.y, c.unitsHigh, 0.01) << c.w << "x" << c.h;
  }
}

TEST_F(UiLayoutTest, AnchorsPivotAndPositionPlaceTheRect) {
  UiLayout l = layoutUi(engine_->scene(), 1080, 1920);
  const CanvasLayout& c = l.canvases[0];
  auto node = [&](const char* name) {
    for (const UiNode& n : c.nodes)
      if (n.object->name() == name) return n;
    ADD_FAILURE() << name;
    return UiNode{};
  };
  // Centre anchor, moved 200 up: the rect's centre is at (540, 1160).
  UiNode play = node("Play");
  Vec2 centre = play.toCanvas.apply({play.rectMin.x + play.rectSize.x / 2, play.rectMin.y + play.rectSize.y / 2});
  EXPECT_FLOAT_EQ(centre.x, 540);
  EXPECT_FLOAT_EQ(centre.y, 1160);
  // Stretched label fills its parent.
  UiNode label = node("Label");
  EXPECT_FLOAT_EQ(label.rectSize.x, 400);
  EXPECT_FLOAT_EQ(label.rectSize.y, 200);
  // Top-left anchor with a top-left pivot: its top-left corner is 20 in and 20 down.
  UiNode corner = node("Corner");
  Vec2 tl = corner.toCanvas.apply({corner.rectMin.x, corner.rectMin.y + corner.rectSize.y});
  EXPECT_FLOAT_EQ(tl.x, 20);
  EXPECT_FLOAT_EQ(tl.y, 1900);
  // Inactive objects are not laid out.
  for (const UiNode& n : c.nodes) EXPECT_NE(n.object->name(), "Cover");
}

// An object moved by world position (a flying coin) lands where its target
// is drawn, whatever the anchors of either, hidden objects included.
TEST_F(UiLayoutTest, WorldPositionsFollowTheLayoutsAnchorPoints) {
  Scene& s = engine_->scene();
  GameObject* corner = s.findByPath("Canvas/Corner");
  GameObject* cover = s.findByPath("Canvas/Cover");  // inactive, anchored by its corners
  layoutUi(s, 1080, 1920);
  // Corner: top-left anchor, 20 right and 20 down: its anchor point is (20, 1900).
  Vec3 p = corner->position() - s.findByPath("Canvas")->position();
  EXPECT_FLOAT_EQ(p.x, 20);
  EXPECT_FLOAT_EQ(p.y, 1900);
  cover->setPosition(corner->position());
  cover->setActive(true);
  UiLayout l = layoutUi(s, 1080, 1920);
  Vec2 at{};
  for (const UiNode& n : l.canvases[0].nodes)
    if (n.object == cover) at = n.toCanvas.apply({0, 0});
  EXPECT_FLOAT_EQ(at.x, 20);
  EXPECT_FLOAT_EQ(at.y, 1900);
}

TEST_F(UiLayoutTest, HitTestFindsTheTopmostButtonUnderThePointer) {
  // 540x960 screen: half a unit per pixel. Play spans x 170..370, y 330..430 px from the top.
  EXPECT_EQ(hit(540, 960, 270, 380), buttonOf("Canvas/Play"));
  // On its label (a child without a button), the click still reaches the button.
  EXPECT_EQ(hit(540, 960, 180, 340), buttonOf("Canvas/Play"));
  EXPECT_EQ(hit(540, 960, 160, 380), nullptr);
  EXPECT_EQ(hit(540, 960, 15, 15), buttonOf("Canvas/Corner"));
  EXPECT_EQ(hit(540, 960, 5, 5), nullptr);
}

TEST_F(UiLayoutTest, PanelOnTopBlocksTheButtonsUnderIt) {
  engine_->scene().findByPath("Canvas/Cover")->setActive(true);
  EXPECT_EQ(hit(540, 960, 270, 380), nullptr);
  Image* cover = engine_->scene().findByPath("Canvas/Cover")->getComponent<Image>();
  cover->color.a = 0;
  EXPECT_EQ(hit(540, 960, 270, 380), buttonOf("Canvas/Play"));
  // An image filled to nothing draws nothing and blocks nothing either.
  cover->color.a = 0.5f;
  cover->fillAmount = 0;
  EXPECT_EQ(hit(540, 960, 270, 380), buttonOf("Canvas/Play"));
  cover->fillAmount = 0.01f;
  EXPECT_EQ(hit(540, 960, 270, 380), nullptr);
}

TEST_F(UiLayoutTest, CanvasOwnScaleActsAboutTheScreenCentre) {
  GameObject* canvas = engine_->scene().find("Canvas");
  // At scale 0 (a panel before it pops in) nothing of it takes a click.
  canvas->setLocalScale({0, 0, 1});
  EXPECT_EQ(hit(540, 960, 270, 380), nullptr);
  EXPECT_EQ(hit(540, 960, 270, 480), nullptr);
  // At half size, Play (centre 100 px above the screen's centre) comes halfway in.
  canvas->setLocalScale({0.5f, 0.5f, 1});
  EXPECT_EQ(hit(540, 960, 270, 431), buttonOf("Canvas/Play"));
  EXPECT_EQ(hit(540, 960, 270, 370), nullptr);
  EXPECT_EQ(hit(540, 960, 15, 15), nullptr);  // the corner button moved in too
  UiLayout l = layoutUi(engine_->scene(), 540, 960);
  for (const UiNode& n : l.canvases[0].nodes)
    if (n.object->name() == "Play") {
      EXPECT_FLOAT_EQ(n.toCanvas.meanScale(), 0.5f);
    }
  // The canvas' position does not move it off the screen.
  canvas->setLocalScale({1, 1, 1});
  canvas->setLocalPosition({300, 300, 0});
  EXPECT_EQ(hit(540, 960, 270, 380), buttonOf("Canvas/Play"));
}

TEST_F(UiLayoutTest, ScaledAndTurnedButtonsAreHitWhereTheyAreDrawn) {
  GameObject* play = engine_->scene().findByPath("Canvas/Play");
  play->setLocalScale({0.5f, 0.5f, 1});
  EXPECT_EQ(hit(540, 960, 180, 380), nullptr);  // inside the unscaled rect only
  EXPECT_EQ(hit(540, 960, 260, 380), buttonOf("Canvas/Play"));
  play->setLocalScale({1, 1, 1});
  play->setLocalEulerAngles({0, 0, 90});  // now 200 wide, 400 tall in units
  EXPECT_EQ(hit(540, 960, 180, 380), nullptr);
  EXPECT_EQ(hit(540, 960, 270, 300), buttonOf("Canvas/Play"));
  play->setLocalScale({0, 0, 1});  // degenerate: never hit, never a division by zero
  EXPECT_EQ(hit(540, 960, 270, 380), nullptr);
}

}  // namespace
}  // namespace sf::frontend
