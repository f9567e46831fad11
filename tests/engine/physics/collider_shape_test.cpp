/*
 * Checks collider shapes by their physical result: bodies are dropped and the height at which they
 * settle shows the size the world really used. Scenes are loaded from JSON text, stepped at 0.02 s
 * a step, then read back through obj() and body(). The ground's top is at y = 0, so a resting
 * height is the distance from an object's origin down to its collider's lowest point. Other cases
 * cover rescaling, an unknown mesh, extreme sizes and a body whose collider is enabled late.
 */
#include <vector>

#include "engine/base/log.h"
#include "physics_test_support.h"

namespace sf::test {
namespace {

using ColliderShapes = PhysicsTest;

struct RestCase {
  const char* components;  // the falling object's colliders
  const char* scale;
  float restY;  // the object's height once at rest on the ground
};

TEST_F(ColliderShapes, EachShapeRestsOnTheGroundAtItsSize) {
  // The height is half the scaled vertical size, less the scaled centre offset. A unit box centred
  // at y 1 rests at 0.5 - 1 = -0.5; one centred at 0.5 under a y scale of 2 rests at 1 - 1 = 0. A
  // sphere takes the largest scale axis: 0.5 * 2 = 1. A capsule with direction 0 lies on its side
  // and rests at its radius.
  const RestCase cases[] = {
      {R"({"type": "BoxCollider", "fields": {"size": [1, 2, 1]}})", "[1, 1, 1]", 1.0f},
      {R"({"type": "SphereCollider", "fields": {"radius": 0.25}})", "[1, 1, 1]", 0.25f},
      {R"({"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2}})", "[1, 1, 1]", 1.0f},
      {R"({"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2, "direction": 0}})", "[1, 1, 1]", 0.3f},
      {R"({"type": "MeshCollider", "fields": {"mesh": "box"}})", "[1, 1, 1]", 0.5f},
      {R"({"type": "MeshCollider", "fields": {"mesh": "cylinder"}})", "[1, 1, 1]", 1.0f},
      {R"({"type": "BoxCollider"})", "[2, 3, 2]", 1.5f},
      {R"({"type": "SphereCollider", "fields": {"radius": 0.5}})", "[0.5, 2, 0.5]", 1.0f},
      {R"({"type": "BoxCollider", "fields": {"center": [0, 1, 0]}})", "[1, 1, 1]", -0.5f},
      {R"({"type": "BoxCollider", "fields": {"center": [0, 0.5, 0]}})", "[1, 2, 1]", -0.0f},
  };
  for (const RestCase& c : cases) {
    // Names the failing case, since the loop shares the same checks.
    SCOPED_TRACE(std::string(c.components) + " scale " + c.scale);
    load(std::string(R"({"objects": [)") + kGround + R"(,
      {"name": "Thing", "position": [0, 4, 0], "scale": )" +
         c.scale + R"(,
       "components": [{"type": "RigidBody", "fields": {"freezeRotation": true}}, )" +
         c.components + "]}]}");
    // Five seconds, enough to land and also to fall asleep. Rotation is frozen so that a tall
    // shape cannot topple and rest at another height.
    steps(250);
    EXPECT_NEAR(obj("Thing").position().y, c.restY, 0.03f);
    EXPECT_TRUE(body("Thing").isSleeping());
  }
}

TEST_F(ColliderShapes, ScaleChangeOfAStaticColliderReshapesIt) {
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "Block", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}]},
    {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]}]})");
  steps(150);
  EXPECT_NEAR(obj("Ball").position().y, 1.5f, 0.03f);
  // Scaled to 3 and centred at 1.5, the block still stands on the ground but its top rises from 1
  // to 3. The ball is lifted clear first, then should settle at 3 + 0.5.
  obj("Block").setLocalScale({1, 3, 1});
  obj("Block").setPosition({0, 1.5f, 0});
  obj("Ball").setPosition({0, 6, 0});
  steps(150);
  EXPECT_NEAR(obj("Ball").position().y, 3.5f, 0.03f);
}

TEST_F(ColliderShapes, UnknownMeshIsReportedOnceAndUsedAsABox) {
  std::vector<std::string> errors;
  auto token = Log::subscribe([&](LogKind k, const std::string& m) {
    if (k == LogKind::Error) errors.push_back(m);
  });
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "Odd", "position": [0, 2, 0], "components": [{"type": "RigidBody", "fields": {"freezeRotation": true}},
      {"type": "MeshCollider", "fields": {"mesh": "teapot"}}]}]})");
  steps(150);
  // Comes before the ASSERT, which returns from the test on failure; the subscriber holds a
  // reference to the local `errors`.
  Log::unsubscribe(token);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "MeshCollider on \"Odd\": unknown mesh \"teapot\", using a unit box");
  EXPECT_NEAR(obj("Odd").position().y, 0.5f, 0.03f);
}

TEST_F(ColliderShapes, DegenerateSizesAreSafe) {
  // Zero scale, negative and huge sizes, and a direction outside the three axes. Only finite
  // positions are required, not a particular resting place.
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "Flat", "position": [0, 2, 0], "scale": [0, 0, 0], "components": [{"type": "RigidBody"},
      {"type": "BoxCollider", "fields": {"size": [-1, 0, 1e30]}}]},
    {"name": "Thin", "position": [2, 2, 0], "components": [{"type": "RigidBody"},
      {"type": "CapsuleCollider", "fields": {"radius": -2, "height": 0, "direction": 7}}]}]})");
  steps(100);
  EXPECT_TRUE(std::isfinite(obj("Flat").position().y));
  EXPECT_TRUE(std::isfinite(obj("Thin").position().y));
}

TEST_F(ColliderShapes, BodyWithoutAnyColliderStillMoves) {
  load(R"({"objects": [{"name": "Prop", "components": [{"type": "RigidBody", "fields": {"useGravity": false}},
      {"type": "BoxCollider", "enabled": false}]}]})");
  steps(2);
  RigidBody& rb = body("Prop");
  rb.addForce({0, 0, 100});
  steps(1);
  // A force acts for one step: 100 * 0.02 s at mass 1 gives a speed of 2. The same value after the
  // next step shows that the force was not applied again.
  EXPECT_FLOAT_EQ(rb.velocity().z, 100.0f * 0.02f);
  // Enabling its box later gives it a shape (and a mass spread) without losing its motion.
  obj("Prop").getComponent<BoxCollider>()->setEnabled(true);
  steps(1);
  EXPECT_FLOAT_EQ(rb.velocity().z, 100.0f * 0.02f);
  EXPECT_EQ(world_->colliderCount(), 1u);
}

}  // namespace
}  // namespace sf::test
