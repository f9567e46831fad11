/*
 * Checks how the panel turns an amount into flying coins. A burst takes 20 coins from a pool,
 * splits the amount among them and sends them along curves through a chosen middle point; a single
 * coin carries the whole amount. Coins log their share when they land, so the tests read the split
 * from the log and the pool's behaviour from coinTweens. Coin speed rises with the index from 1
 * per second, so coin 0 lands last, after about a second, and the burst's completion runs then.
 * The waits in these tests follow from that timing.
 */
#include "game/effects/coin_tween_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../economy/economy_test_support.h"
#include "game/effects/coin_tween.h"

namespace sf::game::test {
namespace {

// The render mode goes into the canvas, since it decides the scale of the middle point offsets.
// One inactive coin already lies under Coins to show that the pool takes in existing children. The
// demo refers to the ids panel and target, which this text does not define; loadPanel adds them.
std::string panelScene(const std::string& renderMode) {
  return R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"renderMode": ")" +
         renderMode + R"("}}],
     "children": [
      {"name": "Panel", "components": [{"type": "CoinTweenPanel", "fields": {"coinTemplate": "@coin"}}],
       "children": [{"name": "Coins", "children": [
                      {"name": "Pooled", "active": false, "components": [{"type": "Image"}, {"type": "CoinTween"}]}]},
                    {"name": "Mid", "position": [10, 20, 0]}]},
      {"name": "Target", "position": [-300, 700, 0]},
      {"name": "Demo", "position": [5, 5, 0], "components": [{"type": "CoinTweenDemo",
         "fields": {"coinTweenPanel": "@panel", "targetTrans": "@target"}}],
       "children": [{"name": "B0", "components": [{"type": "Button"}]},
                    {"name": "B1", "components": [{"type": "Button"}]},
                    {"name": "B2", "components": [{"type": "Button"}]},
                    {"name": "B3", "components": [{"type": "Button"}]},
                    {"name": "B4", "components": [{"type": "Button"}]},
                    {"name": "B5", "components": [{"type": "Button"}]},
                    {"name": "B6", "components": [{"type": "Button"}]},
                    {"name": "B7", "components": [{"type": "Button"}]}]}
    ]}],
    "templates": [{"name": "Coin", "id": "coin", "components": [{"type": "Image"}, {"type": "CoinTween"}]}]
  })";
}

class CoinTweenPanelTest : public GameFixture {
 protected:
  void loadPanel(const std::string& mode = "overlay") {
    std::string s = panelScene(mode);
    // ids for the demo's references
    const auto at = s.find(R"({"name": "Panel")");
    // Inserting just after the brace makes the id the first field of that object.
    s.insert(at + 1, R"("id": "panel", )");
    // Searched for after the first insertion, which has moved the later text along.
    const auto t = s.find(R"({"name": "Target")");
    s.insert(t + 1, R"("id": "target", )");
    load(s);
    frames(1);
  }
  CoinTweenPanel& panel() { return component<CoinTweenPanel>("Panel"); }
  Ref<GameObject> target() { return &object("Target"); }
  std::size_t poolSize() { return panel().coinTweens.size(); }
  // Counts active coins, so a coin that has landed and is still fading is included.
  std::vector<CoinTween*> flying() {
    std::vector<CoinTween*> out;
    for (auto& r : panel().coinTweens)
      if (r && r->gameObject().activeInHierarchy()) out.push_back(r.get());
    return out;
  }
};

// The amount is divided by 20 with truncation and coin 0 also takes the remainder. 1013 gives 50
// to 19 coins and 63 to coin 0: 19 x 50 + 63 = 1013. For 7 and -7 the quotient is 0, so coin 0
// carries it all.
TEST_F(CoinTweenPanelTest, SharesAddUpToTheAmount) {
  struct Case {
    std::int32_t amount;
    std::int32_t others;
    std::int32_t first;
  };
  for (const Case& c : std::vector<Case>{{7, 0, 7}, {1000, 50, 50}, {1013, 50, 63}, {-7, 0, -7}, {0, 0, 0}}) {
    SCOPED_TRACE(c.amount);
    loadPanel();
    logLines.clear();
    bool done = false;
    panel().ShowCoins({0, 0, 0}, target(), c.amount, 1, [&] { done = true; });
    seconds(1.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(countPrefix("金币+"), 20);
    // With equal shares the same line appears 20 times, so counting 19 and 1 separately would
    // fail.
    if (c.others == c.first) {
      EXPECT_EQ(countLines("金币+" + std::to_string(c.first)), 20);
    } else {
      EXPECT_EQ(countLines("金币+" + std::to_string(c.others)), 19);
      EXPECT_EQ(countLines("金币+" + std::to_string(c.first)), 1);
    }
    // Coin 0 is the slowest: its share is the last line.
    EXPECT_EQ(logLines.back(), "金币+" + std::to_string(c.first));
  }
}

TEST_F(CoinTweenPanelTest, CompletionRunsOnceWhenCoinZeroLands) {
  loadPanel();
  int done = 0;
  panel().ShowCoins({0, 0, 0}, target(), 100, 1, [&] { ++done; });
  // Coin 0 moves at 1 per second, so it is still in flight at 0.95 s and has landed by 1.05 s.
  seconds(0.95);
  EXPECT_EQ(done, 0);
  seconds(0.1);
  EXPECT_EQ(done, 1);
  seconds(1.0);
  EXPECT_EQ(done, 1);
  panel().ShowCoins({0, 0, 0}, target(), 100, 1, {});  // an empty completion is skipped
  seconds(1.1);
  EXPECT_EQ(done, 1);
}

TEST_F(CoinTweenPanelTest, PoolGrowsForOverlappingBurstsOnly) {
  loadPanel();
  EXPECT_EQ(poolSize(), 1u);  // the coin already under "Coins"
  // The burst uses the coin found at load and creates 19 more.
  panel().ShowCoins({0, 0, 0}, target(), 20, 1, {});
  EXPECT_EQ(poolSize(), 20u);
  EXPECT_EQ(object("Panel").findChild("Coins")->childCount(), 20u);
  // After 5 frames no coin has landed, so the second burst finds none free and needs 20 new ones.
  frames(5);
  panel().ShowCoins({0, 0, 0}, target(), 20, 1, {});
  EXPECT_EQ(poolSize(), 40u);
  EXPECT_EQ(flying().size(), 40u);
  // Both bursts land and fade; repeated bursts then create nothing.
  seconds(1.5);
  EXPECT_TRUE(flying().empty());
  for (int i = 0; i < 3; ++i) {
    panel().ShowCoins({0, 0, 0}, target(), 20, 1, {});
    seconds(1.5);
  }
  EXPECT_EQ(poolSize(), 40u);
}

TEST_F(CoinTweenPanelTest, FlyingAndFadingCoinsAreNeverHandedOut) {
  loadPanel();
  panel().ShowCoins({0, 0, 0}, target(), 20, 1, {});
  // Coin 19 flies at 2.9 per second and lands after about 0.34 s, while coin 0 needs a full
  // second. The next asserts make sure that this mix really exists.
  seconds(0.4);  // the fastest coins have landed and are fading, the others fly
  std::vector<CoinTween*> fading = flying();
  ASSERT_GT(countPrefix("金币+"), 0);
  ASSERT_EQ(fading.size(), 20u);
  // The 20 coins in use are passed over, so five new ones bring the pool to 25.
  std::vector<CoinTween*> more = panel().GetTweenList(5);
  for (CoinTween* c : more) EXPECT_EQ(std::find(fading.begin(), fading.end(), c), fading.end());
  EXPECT_EQ(poolSize(), 25u);
}

// Types 1 to 5 add a random offset to the Mid object's position, and types outside that range
// return its x and y unchanged. The offsets are 100 times larger on overlay and world canvases
// than on a camera canvas: type 1 on an overlay reaches 150 to either side and lies 100 or 200
// below.
TEST_F(CoinTweenPanelTest, MiddlePointKinds) {
  struct Case {
    const char* mode;
    float scale;
  };
  for (const Case& c : std::vector<Case>{{"overlay", 100.0f}, {"world", 100.0f}, {"camera", 1.0f}}) {
    SCOPED_TRACE(c.mode);
    loadPanel(c.mode);
    const Vec3 mid = object("Mid").position();
    for (std::int32_t type : {0, 6, -1}) {
      const Vec3 p = panel().GetMidPos(type);
      EXPECT_EQ(p.x, mid.x);
      EXPECT_EQ(p.y, mid.y);
    }
    struct Range {
      std::int32_t type;
      float xMin, xMax, yMin, yMax;
      bool wholeX;
    };
    const std::vector<Range> ranges = {{1, -1.5f, 1.5f, -2, -1, false},
                                       {2, -3, 3, -3, -1, true},
                                       {3, -6, 6, -3, 2, true},
                                       {4, -6, 6, -3, -1, true},
                                       {5, -6, 7, -8, -1, true}};
    for (const Range& r : ranges) {
      // Many draws make it likely that a value outside the range shows up.
      for (int i = 0; i < 200; ++i) {
        const Vec3 p = panel().GetMidPos(r.type);
        // Dividing by the scale brings the offset back to the units of the table; the small slack
        // in the checks covers float rounding.
        const float x = (p.x - mid.x) / c.scale;
        const float y = (p.y - mid.y) / c.scale;
        ASSERT_GE(x, r.xMin - 1e-4f) << r.type;
        ASSERT_LE(x, r.xMax + 1e-4f) << r.type;
        ASSERT_GE(y, r.yMin - 1e-4f) << r.type;
        ASSERT_LE(y, r.yMax + 1e-4f) << r.type;
        // The vertical offset is a whole number for all five types, the horizontal one for types 2
        // to 5.
        ASSERT_NEAR(y, std::round(y), 1e-4f) << r.type;
        if (r.wholeX) {
          ASSERT_NEAR(x, std::round(x), 1e-4f) << r.type;
        }
        ASSERT_EQ(p.z, mid.z);
      }
    }
  }
}

TEST_F(CoinTweenPanelTest, BurstOfTypeZeroFliesThroughTheMidPoint) {
  loadPanel();
  panel().ShowCoins({0, 0, 0}, target(), 20, 0, {});
  const Vec3 mid = object("Mid").position();
  ASSERT_EQ(flying().size(), 20u);
  for (CoinTween* c : flying()) {
    EXPECT_EQ(c->midPos.x, mid.x);
    EXPECT_EQ(c->midPos.y, mid.y);
  }
}

// At speed 2 the flight takes half a second, so it is unfinished at 0.45 s and done by 0.55 s.
TEST_F(CoinTweenPanelTest, SingleCoinCarriesTheWholeAmountAtItsSpeed) {
  loadPanel();
  int done = 0;
  panel().ShowSingleCoin({0, 0, 0}, target(), 300, 0, 2, [&] { ++done; });
  EXPECT_EQ(flying().size(), 1u);
  seconds(0.45);
  EXPECT_EQ(done, 0);
  seconds(0.1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(logLines, std::vector<std::string>{"金币+300"});
}

TEST_F(CoinTweenPanelTest, DemoButtonsPlayBurstsAndSingleCoins) {
  loadPanel();
  click("B3");
  EXPECT_EQ(flying().size(), 20u);
  seconds(1.6);
  EXPECT_EQ(countLines("Complete"), 1);
  // The demo's burst is worth 300, and 300 / 20 leaves no remainder, so the coins have equal
  // shares.
  EXPECT_EQ(countLines("金币+15"), 20);
  logLines.clear();
  click("B7");  // one coin of kind 1 at double speed
  EXPECT_EQ(flying().size(), 1u);
  seconds(0.55);
  EXPECT_EQ(logLines, (std::vector<std::string>{"金币+300", "Complete"}));
}

// Without a template or children there are no coins to fly, so the completions do not run either.
// A caller that waits for one must not expect it from such a panel.
TEST_F(CoinTweenPanelTest, PanelWithoutTemplateOrChildrenPlaysNothing) {
  load(R"({"objects": [{"name": "Bare", "components": [{"type": "CoinTweenPanel"}]}]})");
  frames(1);
  CoinTweenPanel& bare = component<CoinTweenPanel>("Bare");
  int done = 0;
  bare.ShowCoins({0, 0, 0}, nullptr, 100, 1, [&] { ++done; });
  bare.ShowSingleCoin({0, 0, 0}, nullptr, 100, 2, 2, [&] { ++done; });
  EXPECT_TRUE(bare.GetTweenList(3).empty());
  const Vec3 mid = bare.GetMidPos(3);
  EXPECT_EQ(mid.z, 0.0f);
  seconds(1.5);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(countPrefix("金币+"), 0);
}

}  // namespace
}  // namespace sf::game::test
