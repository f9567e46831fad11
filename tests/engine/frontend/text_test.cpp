// Letters are set with the font's kerning: the pairs the font moves closer
// are drawn closer, by the font's own amount, and pairs it leaves alone (CJK,
// a letter beside itself) keep their advances.

#include "engine/frontend/text.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ui.h"
#include "engine/frontend/atlas.h"
#include "engine/frontend/render_context.h"
#include "frontend_fixture.h"

namespace sf::frontend::test {
namespace {

class TextKerningTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    if (IsSkipped()) return;
    atlas_.create();
    painter_.open(Renderer::kDefaultFont);
    ASSERT_TRUE(painter_.loaded());
  }
  void TearDown() override {
    atlas_.destroy();
    FrontendTest::TearDown();
  }
  // The left edge of each letter's quad, for `s` set from the left of a wide box.
  std::vector<float> letterLefts(const char* s) {
    Text text;
    text.text = s;
    text.fontSize = 100;
    text.alignment = "left";
    UiNode node;
    node.rectSize = {2000, 200};
    std::vector<Vertex> quads;
    painter_.emit(atlas_, quads, node, text, 1.0f);
    std::vector<float> lefts;
    for (std::size_t i = 0; i < quads.size(); i += 6) lefts.push_back(quads[i].x);
    return lefts;
  }

  Atlas atlas_;
  TextPainter painter_;
};

TEST_F(TextKerningTest, PairsTheFontKernsAreSetCloserByItsAmount) {
  // The bundled font's own pairs (in ems): "LV" and "V." close up, a letter
  // beside itself and Chinese characters do not.
  EXPECT_LT(painter_.kerning(U'L', U'V'), -0.03f);
  EXPECT_LT(painter_.kerning(U'V', U'.'), -0.03f);
  EXPECT_EQ(painter_.kerning(U'L', U'L'), 0.0f);
  EXPECT_EQ(painter_.kerning(U'V', U'V'), 0.0f);
  EXPECT_EQ(painter_.kerning(U'距', U'离'), 0.0f);
  EXPECT_EQ(TextPainter().kerning(U'L', U'V'), 0.0f);  // no font: no kerning

  // The advance of L from "LL" (no kerning there), then V after L in "LV"
  // against V alone: the advance and the font's kerning at 100 units.
  const std::vector<float> ll = letterLefts("LL"), lv = letterLefts("LV"), v = letterLefts("V");
  ASSERT_EQ(ll.size(), 2u);
  ASSERT_EQ(lv.size(), 2u);
  ASSERT_EQ(v.size(), 1u);
  const float advanceL = ll[1] - ll[0];
  EXPECT_NEAR(lv[1] - v[0], advanceL + 100.0f * painter_.kerning(U'L', U'V'), 0.01f);
  EXPECT_LT(lv[1] - v[0], advanceL - 3.0f);
  // The line is set with its kerning: after a line break, V starts its line
  // as it does alone.
  const std::vector<float> broken = letterLefts("L\nV");
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_FLOAT_EQ(broken[1], v[0]);
}

}  // namespace
}  // namespace sf::frontend::test
