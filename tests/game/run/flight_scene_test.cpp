// The flight fixture scene played through on the real physics: a launch from
// the launch button, a rebound pad during the launch flight, a strike target,
// bounces on the ground, rest, and the result panel three seconds later.

#include <fstream>
#include <sstream>

#include "engine/base/float_text.h"
#include "run_fixture.h"

namespace sf::game::test {
namespace {

class FlightSceneTest : public RunTest {
 protected:
  static std::string sceneText() {
    std::ifstream f(std::string(SF_SOURCE_DIR) + "/tests/game/run/scenes/flight.json");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

TEST_F(FlightSceneTest, LaunchBouncesAcrossPropsAndEndsOnTheResultPanel) {
  engine_->scene().loadText(sceneText(), "flight.json");
  Scene& s = engine_->scene();
  pc_ = s.findComponents<PlayerController>()[0];
  for (int i = 0; i < 30; ++i) engine_->runFrame(1.0f / 60.0f);
  ASSERT_TRUE(s.find("LaunchButton")->getComponent<Button>()->click());
  const double launchedAt = now();

  double padAt = -1, strikeAt = -1, firstBounceAt = -1, stopAt = -1, panelAt = -1;
  std::size_t seen = 0;
  GameObject* panel = pc().resultPanel.get();
  while (now() - launchedAt < 40.0 && panelAt < 0) {
    const bool wasFirst = pc().isFirestFlying;
    const bool wasArmed = pc().isStartFly;
    engine_->runFrame(1.0f / 60.0f);
    if (wasFirst && !pc().isFirestFlying && padAt < 0) padAt = now();
    for (; seen < logLines_.size(); ++seen)
      if (logLines_[seen].second == "轻碰道具" && strikeAt < 0) strikeAt = now();
    if (firstBounceAt < 0 && countNamed("GroundParticle") > 0) firstBounceAt = now();
    if (wasArmed && !pc().isStartFly) stopAt = now();
    if (panel->activeSelf()) panelAt = now();
  }
  // The launch logs its vertical speed first.
  ASSERT_FALSE(logLines_.empty());
  bool riseLogged = false;
  for (auto& l : logLines_) riseLogged = riseLogged || l.second.rfind("初始Y轴飞行速度：", 0) == 0;
  EXPECT_TRUE(riseLogged);
  // Pad, strike, ground, rest, panel: in this order.
  ASSERT_GT(padAt, 0);
  ASSERT_GT(strikeAt, padAt);
  ASSERT_GT(firstBounceAt, strikeAt);
  ASSERT_GT(stopAt, firstBounceAt);
  ASSERT_GT(panelAt, 0);
  EXPECT_NEAR(panelAt - stopAt, 3.0, 2.0 / 60.0);
  EXPECT_EQ(pc().rb->velocity().x, 0.0f);
  // The money of the run is that of the distance when the panel opened.
  auto* data = s.findComponents<CharacterData>()[0];
  ProgressBar& b = *s.findComponents<ProgressBar>()[0];
  EXPECT_GT(b.currentLength, 150.0f);
  EXPECT_EQ(data->resultMoney, PlayerController::MoneyForLength(b.currentLength));
  EXPECT_EQ(pc().resultMoneyText->text, intText(data->resultMoney));
}

}  // namespace
}  // namespace sf::game::test
