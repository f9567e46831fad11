// The run's road, camera and end-of-run steps, the run screens and the
// scenery on objects whose references the scene left empty: every step
// without its object is skipped, nothing crashes, and a missing reference is
// reported at most once however often the step comes round.

#include <gtest/gtest.h>

#include "../screens/game_scene_test.h"
#include "engine/physics/rigid_body.h"
#include "game/run/player_controller.h"
#include "game/run/runway.h"
#include "game/run/progress_bar.h"
#include "game/screens/result_panel.h"
#include "game/screens/spin.h"
#include "game/screens/upgrade_panel.h"

namespace sf::game::test {
namespace {

constexpr const char* kBare = R"({"objects": [
  {"name": "Player", "tag": "Player", "components": [{"type": "PlayerController"}]},
  {"name": "Bar", "components": [{"type": "ProgressBar"}]},
  {"name": "Result", "components": [{"type": "ResultPanel"}]},
  {"name": "Upgrade", "components": [{"type": "UpgradePanel"}]},
  {"name": "Meter", "components": [{"type": "Spin"}]},
  {"name": "Runway", "components": [{"type": "Runway"}]},
  {"name": "Sky", "components": [{"type": "SkyBackground"}]},
  {"name": "Buoy", "components": [{"type": "FloatOnSea"}]},
  {"name": "Effect", "components": [{"type": "ParticleAutoDestruction"}]},
  {"name": "Console", "components": [{"type": "DebugText"}]}]})";

class MissingReferencesTest : public GameSceneTest {
 protected:
  int errorLines() const {
    int n = 0;
    for (const std::string& l : lines_) n += l.find("is not set") != std::string::npos;
    return n;
  }
  // Every operation of the road, camera and end-of-run steps, and the
  // timed steps they schedule.
  void runEveryStep(PlayerController& pc) {
    pc.ChangeRoad(2);
    pc.ChangeRoad(0);
    pc.ChangeRoad(-2147483647 - 1);
    pc.ChangeCamFollowOffset(-55.0f, 0.5f);
    pc.ChangeFollowCamField(60.0f, 0.5f);
    pc.ChangeFollowCamField(50.0f, 0.5f);
    pc.Dead();
    pc.ShowDeadPanel();
    pc.isStartFly = true;
    press();
    frames(240);
  }
};

TEST_F(MissingReferencesTest, StepsWithoutTheirObjectsAreSkippedAndReportedOnce) {
  load(kBare);
  frames(2);
  PlayerController& pc = component<PlayerController>("Player");
  runEveryStep(pc);
  const int once = errorLines();
  EXPECT_GT(once, 0);
  runEveryStep(pc);
  EXPECT_EQ(errorLines(), once);
  EXPECT_FALSE(object("Meter").activeSelf()) << "the meter launched without its objects";
  component<UpgradePanel>("Upgrade").ClosePanel();
  frames(1);
  EXPECT_FALSE(object("Upgrade").activeSelf());
}

TEST_F(MissingReferencesTest, RoadChangesWithHalfBuiltRoadsAndFlashes) {
  // A flash without renderers, an empty template set beside a full one, no
  // laid segments and too short a sky list.
  load(R"({"templates": [
      {"name": "WhiteBG", "id": "whiteBG", "children": [{"name": "OnlyChild"}]},
      {"name": "Sets", "children": [
        {"name": "Empty", "id": "empty"},
        {"name": "Full", "id": "full", "children": [{"name": "Road"}]}]}],
    "objects": [
      {"name": "Player", "tag": "Player", "components": [{"type": "PlayerController", "fields": {
        "whiteBG": "@whiteBG", "runwayAsset": "@full", "runwayParent": "@laid", "roadNow": "@laid",
        "skyboxMat": []}}]},
      {"name": "Laid", "id": "laid"}]})");
  frames(2);
  PlayerController& pc = component<PlayerController>("Player");
  for (std::int32_t level : {1, 2, 3}) {
    pc.ChangeRoad(level);
    frames(60);
  }
  // Level 2 lays from the full set; level 1's set is empty and level 3 has
  // none, so the road stays on the full set.
  EXPECT_EQ(pc.runwayAsset.get(), dynamic_cast<GameObject*>(engine_->scene().findById("full")));
  EXPECT_EQ(object("Laid").childCount(), 1u);
  const int once = errorLines();
  pc.ChangeRoad(1);
  frames(60);
  EXPECT_EQ(errorLines(), once);
}

}  // namespace
}  // namespace sf::game::test
