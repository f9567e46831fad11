#include <string>

#include "engine/core/content.h"

#include "engine/frontend/atlas.h"
#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

class UiRenderTest : public FrontendTest {
 protected:
  int width() const override { return 270; }
  int height() const override { return 480; }
  void SetUp() override {
    // The panel and button pictures of this screen: nine-sliced rounded boxes.
    for (const char* name : {"panel", "button"})
      pictures().add(name, [] {
        return paintPicture(
            64, [](float u, float v) { return whiteWhere(roundedBoxDistance(u, v, 1.0f, 0.4f) < 0); }, 24);
      });
    FrontendTest::SetUp();
    if (IsSkipped()) return;
    // Units: 1080x1920 on 270x480 pixels, a quarter pixel per unit.
    load(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"background": [0, 0, 0, 1]}}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "position": [0, 400, 0],
         "components": [{"type": "UiRect", "fields": {"size": [800, 400]}},
                        {"type": "Image", "fields": {"sprite": "panel", "color": [0.1, 0.3, 0.9, 1]}}]},
        {"name": "Title", "position": [0, -200, 0],
         "components": [{"type": "UiRect", "fields": {"size": [1000, 200]}},
                        {"type": "Text", "fields": {"text": "<color=#FF0000>截图成功</color>存放路径", "fontSize": 80}}]},
        {"name": "Buy", "position": [0, -600, 0],
         "components": [{"type": "UiRect", "fields": {"size": [400, 160]}},
                        {"type": "Image", "fields": {"sprite": "button", "color": [0.2, 0.9, 0.3, 1]}},
                        {"type": "Button"}]},
        {"name": "Meter", "position": [0, -850, 0],
         "components": [{"type": "UiRect", "fields": {"size": [800, 60]}},
                        {"type": "Image", "fields": {"color": [1, 1, 0, 1], "fillAmount": 0.5}}]}
      ]}]})");
    frame();
  }
  void TearDown() override {
    FrontendTest::TearDown();
    pictures().clear();
  }
};

TEST_F(UiRenderTest, PanelColourAppearsWhereThePanelStands) {
  keepPicture("ui");
  // Panel centre: (540, 1360) units -> (135, 140) pixels from the top.
  Pixel p = at(135, 140);
  EXPECT_LT(p.r, 60);
  EXPECT_GT(p.b, 180);
  // Outside the panel the background shows.
  Pixel out = at(10, 140);
  EXPECT_LT(out.b, 30);
}

TEST_F(UiRenderTest, CjkTextIsRasterisedAndColouredByItsMarkup) {
  ASSERT_TRUE(renderer().fontLoaded());
  // Eight distinct characters went into the atlas.
  EXPECT_GE(renderer().glyphCount(), 8u);
  // The label spans y 270..320 px; the red run is on its left half, the
  // white run on its right half.
  std::vector<std::uint8_t> px = renderer().readPixels();
  int red = 0, white = 0;
  for (int y = 270; y < 320; ++y)
    for (int x = 0; x < 270; ++x) {
      const std::uint8_t* p = &px[static_cast<std::size_t>(y * 270 + x) * 4];
      if (x < 135 && p[0] > 150 && p[1] < 60 && p[2] < 60) ++red;
      if (x > 135 && p[0] > 150 && p[1] > 150 && p[2] > 150) ++white;
    }
  EXPECT_GT(red, 30);
  EXPECT_GT(white, 30);
}

TEST_F(UiRenderTest, FillAmountDrawsPartOfTheImage) {
  // Meter: x 35..235 px, y 442..458; half filled from the left.
  Pixel left = at(80, 450), right = at(200, 450);
  EXPECT_GT(left.r, 200);
  EXPECT_GT(left.g, 200);
  EXPECT_LT(right.r, 30);
}

TEST_F(UiRenderTest, DisabledAndPressedButtonsLookDifferent) {
  Pixel normal = at(135, 390);
  Button* b = scene().find("Buy")->getComponent<Button>();
  frontend_->pointerPressed(135, 390);
  frame();
  Pixel pressed = at(135, 390);
  frontend_->pointerReleased(135, 390);
  b->interactable = false;
  frame();
  Pixel disabled = at(135, 390);
  EXPECT_LT(pressed.g, normal.g - 20);
  EXPECT_LT(disabled.g, pressed.g);
}

// A button whose picture has a pressed form (NAME_pressed) shows it while
// pressed, in the button's colour, instead of its picture darkened.
TEST_F(UiRenderTest, APressedButtonShowsItsPressedPicture) {
  pictures().add("button_pressed", [] {
    return paintPicture(
        64,
        [](float u, float v) {
          return PaintColor{0.3f, 0.3f, 0.3f, roundedBoxDistance(u, v, 1.0f, 0.4f) < 0 ? 1.0f : 0.0f};
        },
        24);
  });
  Pixel normal = at(135, 390);
  frontend_->pointerPressed(135, 390);
  frame();
  Pixel pressed = at(135, 390);
  frontend_->pointerReleased(135, 390);
  frame();
  // 0.9 x 0.3 of full green, where darkening alone would give 0.9 x 0.78.
  EXPECT_NEAR(pressed.g, 0.9 * 0.3 * 255, 12);
  EXPECT_LT(pressed.r, pressed.g);
  EXPECT_NEAR(at(135, 390).g, normal.g, 2) << "released, the button is back to its picture";
}

// A label's outline rings its letters in the outline's colour, and its
// shadow lies below them in the shadow's colour; neither shows by default.
TEST_F(UiRenderTest, OutlineAndShadowOfALabel) {
  auto count = [&](int y0, int y1, auto pred) {
    std::vector<std::uint8_t> px = renderer().readPixels();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 270; ++x)
        if (pred(&px[static_cast<std::size_t>(y * 270 + x) * 4])) ++n;
    return n;
  };
  auto green = [](const std::uint8_t* p) { return p[1] > 150 && p[0] < 80 && p[2] < 80; };
  auto blue = [](const std::uint8_t* p) { return p[2] > 150 && p[0] < 80 && p[1] < 80; };
  EXPECT_EQ(count(250, 340, green), 0);
  Text* t = scene().find("Title")->getComponent<Text>();
  t->outlineColor = {0, 1, 0, 1};
  t->outlineWidth = 12;  // 3 pixels
  t->shadowColor = {0, 0, 1, 1};
  t->shadowOffset = {0, -40};  // 10 pixels down
  frame();
  keepPicture("ui_outline");
  const int ring = count(260, 330, green);
  EXPECT_GT(ring, 200) << "no outline round the letters";
  // The letters still show in their own colours over the outline.
  EXPECT_GT(count(270, 320, [](const std::uint8_t* p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }), 30);
  // The shadow shows below the outline's reach, not above the label.
  EXPECT_GT(count(300, 345, blue), 50);
  EXPECT_EQ(count(240, 262, blue), 0);
}

TEST_F(UiRenderTest, PressAndReleaseOnTheSameButtonClicksIt) {
  Button* b = scene().find("Buy")->getComponent<Button>();
  int clicks = 0;
  b->addListener([&] { ++clicks; });
  frontend_->pointerPressed(135, 390);
  EXPECT_TRUE(engine_->input().pointerHeld());
  frontend_->pointerReleased(135, 390);
  frame();
  EXPECT_EQ(clicks, 1);
  // Pressed on the button, released away from it: no click.
  frontend_->pointerPressed(135, 390);
  frontend_->pointerReleased(20, 20);
  frame();
  // Pressed elsewhere, released on it: no click either.
  frontend_->pointerPressed(20, 20);
  frontend_->pointerReleased(135, 390);
  frame();
  EXPECT_EQ(clicks, 1);
  // A press on a button is still the primary pointer going down.
  frontend_->pointerPressed(135, 390);
  bool down = false;
  engine_->queueInput([&] { down = engine_->input().pointerDown(); });
  frame();
  EXPECT_TRUE(down);
  frontend_->pointerReleased(135, 390);
  b->interactable = false;
  frame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace sf::frontend::test

namespace sf::frontend::test {
namespace {

TEST_F(UiRenderTest, TheAtlasGrowsOnceWhenAFrameStillFillsItAfterStartingOver) {
  ASSERT_TRUE(renderer().fontLoaded());
  EXPECT_EQ(renderer().atlasSize(), Atlas::kStartSize);
  // 150 different characters 100 pixels high do not fit 1024 x 1024 and
  // fit the grown atlas.
  std::u32string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 150; ++c) many += c;
  std::string utf8;
  for (char32_t c : many) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  Text* title = scene().find("Title")->getComponent<Text>();
  title->text = utf8;
  title->fontSize = 400;
  frame();  // fills it
  frame();  // starts over at the same size, and fills it again
  EXPECT_EQ(renderer().atlasSize(), Atlas::kStartSize);
  frame();
  EXPECT_EQ(renderer().atlasSize(), Atlas::kMaxSize);
  EXPECT_GE(renderer().glyphCount(), 150u);
  // The panel and the button still draw from the grown atlas.
  EXPECT_GT(at(135, 140).b, 180);
}

// A label popping in takes a glyph size each frame: those glyphs fill the
// atlas once and are not drawn again; it starts over at its size.
TEST_F(UiRenderTest, ALabelsPopInStartsTheAtlasOverWithoutGrowingIt) {
  ASSERT_TRUE(renderer().fontLoaded());
  Text* title = scene().find("Title")->getComponent<Text>();
  title->text = "SPRING FLING 0123456789";
  std::size_t last = 0;
  bool startedOver = false;
  for (float size = 40; size < 600 && !startedOver; size += 6) {
    title->fontSize = size;
    frame();
    startedOver = renderer().glyphCount() < last;
    last = renderer().glyphCount();
  }
  ASSERT_TRUE(startedOver);
  frame();
  frame();
  EXPECT_EQ(renderer().atlasSize(), Atlas::kStartSize);
  EXPECT_GT(at(135, 140).b, 180);
}

}  // namespace
}  // namespace sf::frontend::test
