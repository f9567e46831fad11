#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/camera/camera_system.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"

namespace sf {
namespace {

class CameraSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Component types are registered before loadText because the scene text names them by type.
    // The store is set before the engine is built.
    registerCoreComponents();
    registerCameraComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    cameras_ = &installCameras(*engine_);
    // Launch and Spare share priority 10 so that ties can be tested, but Spare starts inactive,
    // which leaves Launch live at first. Follow has the lower priority 5 and is the only one with
    // a lookAt target.
    engine_->scene().loadText(R"({"objects": [
      {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Player", "id": "player", "position": [10, 2, 0]},
      {"name": "Launch", "components": [{"type": "VirtualCamera", "fields": {
          "priority": 10, "follow": "@player", "followOffset": [0, 5, -20], "fieldOfView": 40}}]},
      {"name": "Follow", "components": [{"type": "VirtualCamera", "fields": {
          "priority": 5, "follow": "@player", "lookAt": "@player", "followOffset": [0, 0, -10], "fieldOfView": 50}}]},
      {"name": "Spare", "active": false, "components": [{"type": "VirtualCamera", "fields": {"priority": 10}}]}
    ]})",
                              "cameras.json");
  }
  void TearDown() override {
    // The engine goes first, while the store is still set; the store pointer is then cleared
    // before store_ itself is destroyed with the fixture.
    engine_.reset();
    setStore(nullptr);
  }
  void frame() { engine_->runFrame(1.0 / 60.0); }
  // The name must exist in the scene, since the result is dereferenced directly. Inactive objects
  // have to be found too: tests use this to switch Spare on.
  GameObject& obj(const char* name) { return *engine_->scene().findByPath(name); }
  VirtualCamera& vcam(const char* name) { return *obj(name).getComponent<VirtualCamera>(); }
  Camera& mainCam() { return *obj("Main").getComponent<Camera>(); }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  CameraSystem* cameras_ = nullptr;
};

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(CameraSystemTest, HighestPriorityIsLiveAndPlacesTheMainCamera) {
  frame();
  EXPECT_EQ(cameras_->live(), &vcam("Launch"));
  // Player (10, 2, 0) plus Launch's followOffset (0, 5, -20) gives (10, 7, -20).
  expectNear(obj("Main").position(), {10, 7, -20});
  expectNear(obj("Main").rotation().rotate({0, 0, 1}), {0, 0, 1});  // no look-at: along +Z
  EXPECT_FLOAT_EQ(mainCam().fieldOfView, 40.0f);
  // The flight camera takes over when its priority is raised.
  vcam("Follow").priority = 100;
  frame();
  EXPECT_EQ(cameras_->live(), &vcam("Follow"));
  expectNear(obj("Main").position(), {10, 2, -10});
  expectNear(obj("Main").rotation().rotate({0, 0, 1}), {0, 0, 1});  // looks at the player, straight ahead
  EXPECT_FLOAT_EQ(mainCam().fieldOfView, 50.0f);
  // The follow offset moves with the stage the game animates.
  vcam("Follow").followStage().followOffset = {0, 10, -10};
  vcam("Follow").fieldOfView = 80;
  frame();
  expectNear(obj("Main").position(), {10, 12, -10});
  Vec3 fwd = obj("Main").rotation().rotate({0, 0, 1});
  // The camera is at (10, 12, -10) and the player at (10, 2, 0), so the view direction is their
  // difference, (0, -10, 10), 45 degrees downward.
  expectNear(fwd, Vec3{0, -10, 10}.normalized());
  EXPECT_FLOAT_EQ(mainCam().fieldOfView, 80.0f);
}

TEST_F(CameraSystemTest, TiesGoToTheMostRecentlyActivated) {
  frame();
  EXPECT_EQ(cameras_->live(), &vcam("Launch"));
  obj("Spare").setActive(true);  // same priority 10, activated later
  frame();
  EXPECT_EQ(cameras_->live(), obj("Spare").getComponent<VirtualCamera>());
  // Off and on again makes Launch the most recent.
  obj("Launch").setActive(false);
  frame();
  EXPECT_EQ(cameras_->live(), obj("Spare").getComponent<VirtualCamera>());
  obj("Launch").setActive(true);
  frame();
  EXPECT_EQ(cameras_->live(), &vcam("Launch"));
  // A disabled camera is not live.
  vcam("Launch").setEnabled(false);
  frame();
  EXPECT_EQ(cameras_->live(), obj("Spare").getComponent<VirtualCamera>());
}

TEST_F(CameraSystemTest, MainCameraSwitchedOffIsStillPlacedAndShowsTheViewWhenBack) {
  frame();
  obj("Main").setActive(false);
  // The live camera changes while Main is inactive, so the position checked next can only come
  // from a frame that placed an inactive object.
  vcam("Follow").priority = 100;
  frame();
  expectNear(obj("Main").position(), {10, 2, -10});
  obj("Main").setActive(true);
  EXPECT_EQ(Camera::main(), &mainCam());
  frame();
  expectNear(obj("Main").position(), {10, 2, -10});
}

TEST_F(CameraSystemTest, NoLiveCameraLeavesTheMainCameraAlone) {
  // Spare is already inactive, so switching off these two leaves no candidate at all.
  obj("Launch").setActive(false);
  obj("Follow").setActive(false);
  obj("Main").setPosition({1, 2, 3});
  frame();
  EXPECT_EQ(cameras_->live(), nullptr);
  expectNear(obj("Main").position(), {1, 2, 3});
  // A destroyed target is no reference: the camera stays at its own place.
  obj("Follow").setActive(true);
  obj("Follow").setPosition({4, 4, 4});
  // Follow uses the player as both follow and lookAt target. With it gone, the camera's own
  // position (4, 4, 4) is used without the (0, 0, -10) offset.
  engine_->scene().destroy(obj("Player"));
  frame();
  frame();
  expectNear(obj("Main").position(), {4, 4, 4});
}

TEST_F(CameraSystemTest, DumpShowsFieldOfViewAndPriority) {
  frame();
  nlohmann::json out;
  vcam("Launch").dumpState(out);
  EXPECT_EQ(out["priority"], 10);
  EXPECT_EQ(out["fieldOfView"], 40.0f);
  EXPECT_EQ(out["live"], true);
}

TEST(LookRotation, TurnsPlusZOntoTheDirection) {
  // The list includes straight up and straight down, where a world-up vector is parallel to the
  // direction and a cross product of the two is zero.
  const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, -1, 2}, {0, 1, 0}, {0, -1, 0}, {-3, 0.5f, -1}};
  for (Vec3 d : dirs) {
    Quat q = lookRotation(d);
    expectNear(q.rotate({0, 0, 1}), d.normalized());
    // Near vertical there is no horizontal reference to measure roll against, so only the
    // direction is checked. Elsewhere the rotated X axis must stay level.
    if (std::fabs(d.normalized().y) < 0.99f) {
      EXPECT_NEAR(q.rotate({1, 0, 0}).y, 0.0f, 1e-5f);  // no roll
    }
  }
}

// A knock shakes the main camera about the shot in the shot's own plane,
// harder for a harder knock, and it dies away to the shot within
// kShakeTime; the shot itself (the framing's figures) never moves.
TEST_F(CameraSystemTest, AnImpulseShakesTheMainCameraAboutTheShotAndDiesAway) {
  frame();
  const Vec3 shot = vcam("Launch").shotPosition();
  expectNear(obj("Main").position(), shot);
  auto largestOffset = [&](float knock) {
    vcam("Launch").addImpulse(knock);
    float largest = 0.0f;
    for (int f = 0; f < 30; ++f) {
      frame();
      expectNear(vcam("Launch").shotPosition(), shot);
      const Vec3 d = obj("Main").position() - shot;
      EXPECT_NEAR(d.z, 0.0f, 1e-4f) << "the shake leaves the view's axis alone";
      largest = std::max(largest, d.length());
    }
    expectNear(obj("Main").position(), shot);  // 0.5 s later: still again
    return largest;
  };
  const float soft = largestOffset(0.1f);
  const float hard = largestOffset(0.6f);
  EXPECT_GT(soft, 0.03f);
  EXPECT_LE(soft, 0.1f * 1.3f);
  EXPECT_NEAR(hard / soft, 6.0f, 0.01f) << "the shake scales with the knock";
  // A knock beyond the cap is the cap; none, a negative or a NaN is nothing.
  EXPECT_NEAR(largestOffset(50.0f), largestOffset(VirtualCamera::kMaxImpulse), 1e-5f);
  for (float nothing : {0.0f, -1.0f, std::nanf("")}) EXPECT_EQ(largestOffset(nothing), 0.0f);
}

}  // namespace
}  // namespace sf
