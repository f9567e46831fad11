#include "engine/core/transform_tweens.h"

#include <functional>
#include <string>

#include "test_support.h"

namespace sf::test {
namespace {

// Each move helper on a child whose parent stands at (10, 20, 30): the end
// value lands in the right space, and an axis tween leaves the other axes
// wherever they are at each update (here moved by hand halfway).
struct MoveCase {
  const char* name;
  std::function<Tween&(GameObject&)> start;
  Vec3 endLocal;  // expected local position at the end
};

class TransformTweens : public EngineTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TransformTweens, EndsOnTheTargetAndKeepsTheOtherAxes) {
  GameObject& parent = scene().createObject("Parent");
  parent.setPosition({10, 20, 30});
  GameObject& child = scene().createObject("Child", &parent);
  child.setLocalPosition({1, 2, 3});
  GetParam().start(child);
  frames(3, 0.25f);  // half of the 1 s tween
  Vec3 p = child.localPosition();
  p.z = 7;  // no helper here tweens z
  child.setLocalPosition(p);
  frames(3, 0.25f);
  const Vec3 end = child.localPosition();
  const Vec3 want = GetParam().endLocal;
  EXPECT_FLOAT_EQ(end.x, want.x);
  EXPECT_FLOAT_EQ(end.y, want.y);
  EXPECT_FLOAT_EQ(end.z, want.z);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TransformTweens,
    ::testing::Values(
        MoveCase{"moveX", [](GameObject& o) -> Tween& { return tweenMoveX(o, 15, 1); }, {5, 2, 7}},
        MoveCase{"moveY", [](GameObject& o) -> Tween& { return tweenMoveY(o, 25, 1); }, {1, 5, 7}},
        MoveCase{"localMoveX", [](GameObject& o) -> Tween& { return tweenLocalMoveX(o, 4, 1); }, {4, 2, 7}},
        MoveCase{"localMoveY", [](GameObject& o) -> Tween& { return tweenLocalMoveY(o, 6, 1); }, {1, 6, 7}}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

using TransformTweenTest = EngineTest;

TEST_F(TransformTweenTest, WholeVectorTweensEndOnTheirTargets) {
  GameObject& parent = scene().createObject("Parent");
  parent.setPosition({10, 20, 30});
  GameObject& a = scene().createObject("A", &parent);
  GameObject& b = scene().createObject("B", &parent);
  tweenMove(a, {11, 22, 33}, 1);
  tweenLocalMove(b, {4, 5, 6}, 1);
  tweenScale(b, {2, 3, 4}, 1);
  frames(8, 0.25f);  // well past the end
  EXPECT_FLOAT_EQ(a.localPosition().x, 1);
  EXPECT_FLOAT_EQ(a.localPosition().y, 2);
  EXPECT_FLOAT_EQ(a.localPosition().z, 3);
  EXPECT_FLOAT_EQ(b.position().x, 14);
  EXPECT_FLOAT_EQ(b.position().z, 36);
  EXPECT_FLOAT_EQ(b.localScale().y, 3);
  // The object is the target: killTweens finds what runs on it.
  tweenMoveX(a, 100, 1);
  EXPECT_EQ(killTweens(a), 1);
}

}  // namespace
}  // namespace sf::test
