#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/camera/camera_system.h"
#include "engine/camera/framing.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"

namespace sf {
namespace {

CameraView straightAhead(float fov = 90.0f, float aspect = 1.0f) { return {{0, 0, 0}, {}, fov, aspect}; }

Bounds3 box(Vec3 center, float half) {
  Bounds3 b;
  b.add(center, half);
  return b;
}

TEST(Framing, ProjectsBoundsToScreenShares) {
  // A 1 m cube 10 m ahead: its near face (9.5 m) spans 1 / 9.5 of the half-width.
  ScreenRect r = projectBounds(straightAhead(), box({0, 0, 10}, 0.5f));
  ASSERT_TRUE(r.inFront);
  EXPECT_NEAR(r.left, 0.5f - 0.5f * 0.5f / 9.5f, 1e-5f);
  EXPECT_NEAR(r.right, 0.5f + 0.5f * 0.5f / 9.5f, 1e-5f);
  EXPECT_NEAR(r.top, r.left, 1e-5f);  // y grows downwards, from the top edge
  EXPECT_TRUE(r.inside());
  // Up and to the right of the view's axis; a narrower screen halves the shares' scale in x.
  ScreenRect up = projectBounds(straightAhead(90.0f, 0.5f), box({2, 4, 10}, 0.5f));
  EXPECT_GT(up.left, 0.5f + 0.5f * 1.5f / 10.5f / 0.5f - 1e-5f);
  EXPECT_LT(up.bottom, 0.5f);
  // Beside the screen and behind the camera.
  EXPECT_FALSE(projectBounds(straightAhead(), box({30, 0, 10}, 0.5f)).inside());
  EXPECT_FALSE(projectBounds(straightAhead(), box({0, 0, -5}, 0.5f)).inFront);
  EXPECT_FALSE(projectBounds(straightAhead(), Bounds3{}).inFront);
}

TEST(Framing, ShareBelowTheHorizon) {
  struct Case {
    float height, pitchUp, want;
  } cases[] = {
      {10, 0, 0.5f},                             // level: the horizon halves the screen
      {10, std::atan(0.5f) * kRad2Deg, 0.25f},   // turned up: the horizon sinks to 3/4 down
      {10, -std::atan(0.5f) * kRad2Deg, 0.75f},  // turned down
      {10, 80, 0.0f},                            // looking at the sky
      {-1, 0, 0.0f},                             // under the water
  };
  for (const Case& c : cases) {
    CameraView v{{0, c.height, 0}, pitchedUp({}, c.pitchUp), 90.0f, 1.0f};
    EXPECT_NEAR(belowHorizonShare(v, 0.0f), c.want, 1e-5f) << c.height << " " << c.pitchUp;
  }
  // pitchedUp turns the view's axis up.
  EXPECT_GT(pitchedUp({}, 10).rotate({0, 0, 1}).y, 0.17f);
}

TEST(Framing, PitchRangeKeepsTheBoundsBetweenTheLines) {
  CameraView v = straightAhead();
  // Between the lines already: no turn is needed, and either way a little is allowed.
  PitchRange ok = pitchRange(v, box({0, 0, 10}, 0.5f), 0.2f, 0.9f);
  EXPECT_LT(ok.least, 0.0f);
  EXPECT_GT(ok.most, 0.0f);
  // High above the axis: the least turn puts its top exactly on the top line.
  Bounds3 high = box({0, 8, 10}, 0.5f);
  PitchRange r = pitchRange(v, high, 0.2f, 0.9f);
  EXPECT_GT(r.least, 0.0f);
  ScreenRect after = projectBounds({v.position, pitchedUp({}, r.least), v.fieldOfView, v.aspect}, high);
  EXPECT_NEAR(after.top, 0.2f, 1e-4f);
  // Too tall for both lines: the top line wins.
  Bounds3 tall = box({0, 0, 3}, 2.9f);
  PitchRange t = pitchRange(v, tall, 0.2f, 0.8f);
  EXPECT_EQ(t.least, t.most);
  EXPECT_FLOAT_EQ(t.clamp(-50.0f), t.least);
}

class FramingCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreComponents();
    registerCameraComponents();
    registerPhysicsComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    engine_->app().screenWidth = 540;
    engine_->app().screenHeight = 960;
    installCameras(*engine_);
    // A pair of bodies (two spheres of 0.5 m) 20 m ahead of a camera that
    // follows a point at a fixed height.
    engine_->scene().loadText(R"({"objects": [
      {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Point", "id": "point", "position": [0, 2, 0]},
      {"name": "Pair", "id": "pair", "position": [0, 2, 0], "children": [
        {"name": "A", "position": [-0.3, 0, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.5}}]},
        {"name": "B", "position": [0.3, 0, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.5}}]}]},
      {"name": "Cam", "components": [{"type": "VirtualCamera", "fields": {
          "priority": 10, "follow": "@point", "followOffset": [0, 0, -20], "fieldOfView": 50,
          "frameTargets": ["@pair"], "frameWidth": 0.15, "frameSize": 1.6,
          "frameTop": 0.2, "frameBottom": 0.9, "frameDamping": 0.5}}]}
    ]})",
                              "framing.json");
  }
  void TearDown() override {
    engine_.reset();
    setStore(nullptr);
  }
  void frame() { engine_->runFrame(1.0 / 30.0); }
  GameObject& obj(const char* name) { return *engine_->scene().findByPath(name); }
  ScreenRect shot() {
    GameObject& m = obj("Main");
    GameObject* pair[] = {&obj("Pair")};
    return projectBounds({m.position(), m.rotation(), m.getComponent<Camera>()->fieldOfView, 540.0f / 960.0f},
                         colliderBounds(pair));
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(FramingCameraTest, ColliderBoundsOfTheGroup) {
  GameObject* pair[] = {&obj("Pair")};
  Bounds3 b = colliderBounds(pair);
  EXPECT_NEAR(b.min.x, -0.8f, 1e-5f);
  EXPECT_NEAR(b.max.x, 0.8f, 1e-5f);
  EXPECT_NEAR(b.max.y, 2.5f, 1e-5f);
  obj("Pair/B").setActive(false);  // switched-off parts do not count
  b = colliderBounds(pair);
  EXPECT_NEAR(b.max.x, 0.2f, 1e-5f);
  GameObject* none[] = {&obj("Point")};
  EXPECT_TRUE(colliderBounds(none).empty);
}

TEST_F(FramingCameraTest, KeptGroupBoundsAreTheWalkedOnesAfterMovesAndSwitches) {
  GameObject* pair[] = {&obj("Pair")};
  // Two groups of the same roots (as the camera and the bot keep): each
  // looks after the other has, and looks twice.
  GroupBounds kept, twin;
  auto same = [&](const char* after) {
    Bounds3 want = colliderBounds(pair);
    for (GroupBounds* g : {&kept, &twin, &kept, &twin}) {
      Bounds3 got = g->of(pair);
      EXPECT_EQ(got.empty, want.empty) << after;
      EXPECT_EQ(got.min, want.min) << after;
      EXPECT_EQ(got.max, want.max) << after;
    }
  };
  same("the first look");
  obj("Pair").setPosition({4, 1, 0});
  same("the group moved");
  obj("Pair/A").setLocalPosition({-2, 0, 0});
  same("one part moved");
  obj("Pair/B").setActive(false);
  same("one part switched off");
  obj("Pair/B").setActive(true);
  obj("Pair/A").getComponent<SphereCollider>()->setEnabled(false);
  same("one collider switched off");
  obj("Pair/A").addComponent<BoxCollider>().setSize({3, 1, 1});
  same("a collider added");
  GameObject& point = obj("Point");
  point.setParent(&obj("Pair"), false);
  point.addComponent<CapsuleCollider>();
  same("an object with a collider put into the group");
  obj("Pair/A").getComponent<BoxCollider>()->setSize({3, 2, 1});
  same("a box resized");
  obj("Pair/A").getComponent<BoxCollider>()->setCenter({0, 1, 0});
  same("a box's centre moved");
  point.getComponent<CapsuleCollider>()->setHeight(5);
  same("a capsule lengthened");
  obj("Pair").setLocalScale({1, 2, 1});
  same("the group scaled");
  GameObject* other[] = {&obj("Pair/B")};
  EXPECT_EQ(kept.of(other).max, colliderBounds(other).max);  // another group: looked up again
}

TEST_F(FramingCameraTest, DollyKeepsTheWidthAsTheLensWidens) {
  auto* cam = obj("Cam").getComponent<VirtualCamera>();
  for (float fov : {50.0f, 80.0f, 30.0f}) {
    cam->fieldOfView = fov;
    frame();
    // A wide lens brings the camera in until the 1.6 m group takes 15 % of
    // the width (the spheres' own bounds are the same 1.6 m); a narrow one
    // never pushes it further out than its offset.
    ScreenRect r = shot();
    if (fov > 40.0f) {
      EXPECT_NEAR(r.width(), 0.15f, 0.01f) << fov;
    } else {
      EXPECT_GT(r.width(), 0.15f) << fov;
      EXPECT_NEAR(obj("Main").position().z, -20.0f, 1e-4f);
    }
  }
}

TEST_F(FramingCameraTest, TopLineIsHardAndThePitchEasesBack) {
  frame();
  EXPECT_NEAR(obj("Main").rotation().rotate({0, 0, 1}).y, 0.0f, 1e-5f);  // at rest: level
  // The pair flies high: the camera turns up at once, just enough.
  for (float y : {6.0f, 10.0f, 14.0f}) {
    obj("Pair").setPosition({0, y, 0});
    frame();
    EXPECT_GE(shot().top, 0.2f - 1e-4f) << y;
  }
  float up = obj("Main").rotation().rotate({0, 0, 1}).y;
  EXPECT_GT(up, 0.2f);
  // Back down: it eases back towards level over the damping time, not at once.
  obj("Pair").setPosition({0, 2, 0});
  frame();
  float next = obj("Main").rotation().rotate({0, 0, 1}).y;
  EXPECT_LT(next, up);
  EXPECT_GT(next, 0.05f);
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_NEAR(obj("Main").rotation().rotate({0, 0, 1}).y, 0.0f, 1e-3f);
  EXPECT_TRUE(shot().inside());
}

}  // namespace
}  // namespace sf
