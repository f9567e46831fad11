/*
 * Checks how a rigid body turns forces, gravity, drag and moved transforms into velocity and
 * position, when it sleeps and wakes, and what it does with unusable numbers. Each test loads a
 * small JSON scene, drives it by hand through steps() or runFrame(), and compares the result with
 * a value worked out from the step length. With the usual step of 0.02 s, fifty steps make one
 * second.
 */
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

#include "physics_test_support.h"

namespace sf::test {
namespace {

using RigidBodyTest = PhysicsTest;

// Gravity is off and nothing else is in the scene, so the velocity changes only by what the test
// applies. With the default drag of 0 a velocity that was set stays constant.
std::string floatingBody(float mass, float drag = 0.0f) {
  return R"({"objects": [{"name": "B", "position": [0, 5, 0], "components": [
      {"type": "RigidBody", "fields": {"mass": )" +
         std::to_string(mass) + R"(, "useGravity": false, "drag": )" + std::to_string(drag) + R"(}},
      {"type": "SphereCollider", "fields": {"radius": 0.5}}]}]})";
}

struct ForceCase {
  Vec3 force;
  float mass;
  float step;
};

TEST_F(RigidBodyTest, ContinuousForceChangesVelocityByForceTimesStepOverMassOnce) {
  const ForceCase cases[] = {
      {{10, 0, 0}, 2.0f, 0.02f},  {{0, 660, 0}, 1.0f, 0.02f},      {{12000, 12000, 0}, 3.5f, 0.02f},
      {{-7, 3, 1}, 0.25f, 0.01f}, {{5, 0, 0}, 1.0f, 1.0f / 60.0f},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mass " << c.mass << " step " << c.step);
    load(floatingBody(c.mass));
    // This has to follow load(), which has just put the scene's own step on the clock. steps()
    // reads the same field, so each frame still holds exactly one step.
    engine_->time().fixedDeltaTime = c.step;
    steps(1);
    RigidBody& rb = body("B");
    rb.setVelocity({1, 2, 3});
    rb.addForce(c.force, ForceKind::Force);
    // For the first case the push along x is 10 * 0.02 / 2 = 0.1, so x goes from 1 to 1.1 while y
    // and z stay at 2 and 3.
    Vec3 expected{1 + c.force.x * c.step / c.mass, 2 + c.force.y * c.step / c.mass, 3 + c.force.z * c.step / c.mass};
    EXPECT_EQ(rb.velocity(), (Vec3{1, 2, 3}));  // nothing before the step
    steps(1);
    EXPECT_FLOAT_EQ(rb.velocity().x, expected.x);
    EXPECT_FLOAT_EQ(rb.velocity().y, expected.y);
    EXPECT_FLOAT_EQ(rb.velocity().z, expected.z);
    steps(3);  // the force does not act again
    EXPECT_FLOAT_EQ(rb.velocity().x, expected.x);
    EXPECT_FLOAT_EQ(rb.velocity().y, expected.y);
    EXPECT_FLOAT_EQ(rb.velocity().z, expected.z);
  }
}

TEST_F(RigidBodyTest, ForceActsOnceWhenAFrameRunsSeveralSteps) {
  load(floatingBody(2.0f));
  steps(1);
  RigidBody& rb = body("B");
  rb.addForce({100, 0, 0});
  rb.addForce({100, 0, 0});  // forces of one frame add up
  engine_->runFrame(0.02 * 3);
  // The frame of 0.06 s holds three steps of 0.02 s, and the single step before it makes four.
  EXPECT_EQ(world_->stepCount(), 4u);
  // The two forces sum to 200 and act for one step: 200 * 0.02 / 2 = 2. Acting in all three steps
  // of the frame they would give 6.
  EXPECT_FLOAT_EQ(rb.velocity().x, 200.0f * 0.02f / 2.0f);
}

TEST_F(RigidBodyTest, OtherForceKinds) {
  load(floatingBody(4.0f));
  steps(1);
  RigidBody& rb = body("B");
  // An impulse is divided by the mass but not scaled by the step: 8 / 4 = 2.
  rb.addForce({8, 0, 0}, ForceKind::Impulse);
  EXPECT_FLOAT_EQ(rb.velocity().x, 2.0f);  // at once
  // A velocity change ignores the mass, so 2 becomes 3 and not 2.25.
  rb.addForce({1, 0, 0}, ForceKind::VelocityChange);
  EXPECT_FLOAT_EQ(rb.velocity().x, 3.0f);
  // An acceleration ignores the mass too, but it waits for the step and is scaled by it: 10 * 0.02
  // = 0.2.
  rb.addForce({0, 10, 0}, ForceKind::Acceleration);
  steps(1);
  EXPECT_FLOAT_EQ(rb.velocity().y, 10.0f * 0.02f);
}

TEST_F(RigidBodyTest, GravityOnAndOff) {
  load(R"({"objects": [
    {"name": "Off", "position": [0, 5, 0], "components": [{"type": "RigidBody", "fields": {"useGravity": false}},
                                                    {"type": "SphereCollider"}]},
    {"name": "On", "position": [5, 5, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]}]})");
  steps(50);
  EXPECT_EQ(body("Off").velocity(), (Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(obj("Off").position().y, 5.0f);
  EXPECT_NEAR(body("On").velocity().y, -9.81f, 1e-3f);
  // One second of ideal free fall is 4.905 m. The tolerance leaves room for stepwise integration:
  // updating the velocity before the position in each of 50 steps would give about 5.003 m.
  EXPECT_NEAR(obj("On").position().y, 5.0f - 0.5f * 9.81f, 0.15f);
  // Switching it on mid-flight, and off again.
  body("Off").setUseGravity(true);
  steps(50);
  EXPECT_NEAR(body("Off").velocity().y, -9.81f, 1e-3f);
  body("Off").setUseGravity(false);
  // The speed gained in the fall is cleared by hand, so any movement in the next ten steps could
  // only come from gravity still acting.
  body("Off").setVelocity({0, 0, 0});
  float y = obj("Off").position().y;
  steps(10);
  EXPECT_EQ(body("Off").velocity(), (Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(obj("Off").position().y, y);
}

TEST_F(RigidBodyTest, SceneGravitySettingIsUsed) {
  load(R"({"settings": {"gravity": [0, -2, 0]}, "objects": [
    {"name": "B", "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]}]})");
  steps(50);
  EXPECT_NEAR(body("B").velocity().y, -2.0f, 1e-4f);
}

TEST_F(RigidBodyTest, BodyAtRestSleepsAndReportsExactlyZero) {
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "Box", "position": [0, 2, 0], "euler": [10, 0, 20],
     "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]},
    {"name": "Slider", "position": [3, 0.5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]}]})");
  body("Slider").setVelocity({6, 0, 0});
  steps(5);
  // Without this check a slider that had never moved would also pass the test for zero velocity
  // below.
  EXPECT_NE(body("Slider").velocity().x, 0.0f);
  steps(400);
  for (const char* name : {"Box", "Slider"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(body(name).isSleeping());
    Vec3 v = body(name).velocity();
    EXPECT_EQ(v, (Vec3{0, 0, 0}));
    // Floats compare -0.0 and 0.0 as equal, so the sign needs its own check; a negative zero would
    // show up in the dump as -0.0.
    EXPECT_FALSE(std::signbit(v.x));
    nlohmann::json dump;
    body(name).dumpState(dump);
    EXPECT_EQ(dump["velocity"].dump(), "[0.0,0.0,0.0]");
  }
  EXPECT_NEAR(obj("Box").position().y, 0.5f, 0.05f);
  EXPECT_GT(obj("Slider").position().x, 3.5f);  // it slid before it stopped
  // A force wakes a sleeping body.
  body("Box").addForce({0, 500, 0});
  steps(1);
  EXPECT_FALSE(body("Box").isSleeping());
  EXPECT_GT(body("Box").velocity().y, 0.0f);
}

TEST_F(RigidBodyTest, SleepTimeIsHowLongABodyStaysSlowBeforeItSleeps) {
  // A box dropped a little onto the ground comes to rest within a few steps;
  // it then sleeps after its own sleep time (two seconds at most), not before.
  struct Case {
    float sleepTime;
    float sleepsBy;  // seconds after the drop
  } cases[] = {{0.2f, 0.6f}, {0.5f, 0.9f}, {2.0f, 2.4f}, {5.0f, 2.4f}};
  // The box falls 0.1 m, which takes about 0.14 s, and each limit leaves 0.4 s for the fall and
  // the settling. The last row tests the cap: a sleep time of 5 s counts as 2 s, so it shares the
  // limit of 2.4 s.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sleepTime);
    load(std::string(R"({"objects": [)") + kGround + R"(,
      {"name": "Box", "position": [0, 0.6, 0], "components": [{"type": "RigidBody", "fields": {"sleepTime": )" +
         std::to_string(c.sleepTime) + R"(}}, {"type": "BoxCollider"}]}]})");
    int step = 0;
    // The bound of 300 steps is six seconds. A box that never sleeps leaves the loop there and
    // fails the upper limit below.
    while (!body("Box").isSleeping() && step < 300) {
      steps(1);
      ++step;
    }
    float asleepAt = static_cast<float>(step) * engine_->time().fixedDeltaTime;
    EXPECT_GE(asleepAt, std::min(c.sleepTime, 2.0f));
    EXPECT_LE(asleepAt, c.sleepsBy);
    EXPECT_EQ(body("Box").velocity(), (Vec3{0, 0, 0}));
  }
}

TEST_F(RigidBodyTest, BodyLyingAgainstAKinematicBodyThatStandsStillSleeps) {
  // A box resting on the ground against a kinematic post: while the post
  // stands still the box sleeps; moving the post wakes it again.
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "Post", "position": [1.0, 1, 0], "components": [{"type": "RigidBody", "fields": {"isKinematic": true}},
                                                        {"type": "BoxCollider"}]},
    {"name": "Box", "position": [0.0, 0.5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]}]})");
  steps(200);
  EXPECT_TRUE(body("Box").isSleeping());
  EXPECT_EQ(body("Box").velocity(), (Vec3{0, 0, 0}));
  // The post's near face moves from x = 0.5 to 0.4, which is 0.1 into the resting box, so the box
  // has to be pushed.
  obj("Post").setPosition({0.9f, 1, 0});
  steps(1);
  EXPECT_FALSE(body("Box").isSleeping());
  // A kinematic body switched to dynamic after standing still has no speed to keep.
  steps(200);
  // The post's last move, 0.1 m in one step, was worth 5 m/s. After 200 steps at rest that speed
  // must not come back with the switch.
  body("Post").setKinematic(false);
  steps(1);
  EXPECT_NEAR(body("Post").velocity().x, 0.0f, 1e-3f);
}

TEST_F(RigidBodyTest, MovingTheTransformMovesTheBody) {
  load(floatingBody(1.0f));
  steps(1);
  body("B").setVelocity({1, 0, 0});
  obj("B").setPosition({10, 20, 30});
  steps(1);
  // The jump is not read as speed: the body starts from x = 10 and adds one step at 1 m/s, which
  // is 0.02.
  EXPECT_NEAR(obj("B").position().x, 10.02f, 1e-4f);
  EXPECT_FLOAT_EQ(obj("B").position().y, 20.0f);
  EXPECT_FLOAT_EQ(body("B").velocity().x, 1.0f);  // velocity kept
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsTransformAndSwitchesToDynamic) {
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "K", "position": [0, 3, 0], "components": [{"type": "RigidBody", "fields": {"isKinematic": true}},
                                                  {"type": "SphereCollider"}]}]})");
  steps(20);
  EXPECT_FLOAT_EQ(obj("K").position().y, 3.0f);  // no gravity on a kinematic body
  obj("K").setPosition({1, 4, 0});
  steps(1);
  EXPECT_FLOAT_EQ(obj("K").position().x, 1.0f);
  // The speed is derived from the transform: 1 m in 0.02 s is 50 m/s. The next step sees no move
  // and reports zero.
  EXPECT_NEAR(body("K").velocity().x, 50.0f, 1e-3f);  // the move over one step
  steps(1);
  EXPECT_EQ(body("K").velocity(), (Vec3{0, 0, 0}));
  body("K").setKinematic(false);
  // Half a second of free fall takes about 1.2 m off the height of 4, which is enough to get below
  // 3.
  steps(25);
  EXPECT_LT(obj("K").position().y, 3.0f);
  steps(100);
  EXPECT_NEAR(obj("K").position().y, 0.5f, 0.05f);  // falls and lands on the ground
  body("K").setKinematic(true);
  obj("K").setPosition({2, 6, 0});
  steps(10);
  EXPECT_FLOAT_EQ(obj("K").position().y, 6.0f);
}

TEST_F(RigidBodyTest, DragSlowsABody) {
  load(floatingBody(1.0f, 1.0f));
  steps(1);
  body("B").setVelocity({10, 0, 0});
  steps(50);  // one second: 10 / (1 + 0.02)^50
  // Each step divides the speed by 1 + drag * step = 1.02, which leaves about 3.715. A smooth
  // exponential decay would give 3.679 and miss the tolerance.
  EXPECT_NEAR(body("B").velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 1e-3f);
}

TEST_F(RigidBodyTest, BadNumbersAreRefusedWithoutHarm) {
  load(floatingBody(-3.0f));  // a non-positive mass is used as 1
  steps(1);
  RigidBody& rb = body("B");
  rb.addForce({10, 0, 0});
  rb.setVelocity({NAN, 0, 0});
  rb.addForce({INFINITY, 0, 0});
  steps(1);
  // The NaN velocity and the infinite force are dropped without disturbing the valid force queued
  // before them: 10 * 0.02 / 1 = 0.2.
  EXPECT_FLOAT_EQ(rb.velocity().x, 10.0f * 0.02f);
}

TEST_F(RigidBodyTest, NonFinitePosesAreKeptOutOfTheWorld) {
  int errors = 0;
  // The callback holds a reference to the local counter, so it must be unsubscribed before this
  // function returns.
  auto token = Log::subscribe([&](LogKind k, const std::string&) { errors += k == LogKind::Error; });
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "B", "position": [0, 3, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
    {"name": "K", "position": [3, 3, 0], "components": [{"type": "RigidBody", "fields": {"isKinematic": true}},
                                                  {"type": "SphereCollider"}]}]})");
  steps(5);
  obj("B").setPosition({NAN, 0, 0});
  obj("K").setPosition({0, INFINITY, 0});
  // This pose is finite but far too distant to use, so it is refused like the NaN and the
  // infinity.
  obj("Ground").setPosition({1e30f, 0, 0});
  steps(200);
  Log::unsubscribe(token);
  // Three refused poses over 200 steps give one error in all, not one for each object or each
  // step.
  EXPECT_EQ(errors, 1);
  // The body went on from its last pose and landed on the ground, which stayed.
  EXPECT_NEAR(obj("B").position().y, 0.5f, 0.05f);
  EXPECT_EQ(recorder("Ground").contacts, 1);
}

TEST_F(RigidBodyTest, InactiveObjectLeavesTheWorldAndComesBack) {
  load(floatingBody(1.0f));
  steps(1);
  EXPECT_EQ(world_->bodyCount(), 1u);
  body("B").setVelocity({1, 0, 0});
  obj("B").setActive(false);
  steps(5);
  EXPECT_EQ(world_->bodyCount(), 0u);
  EXPECT_FLOAT_EQ(obj("B").position().x, 0.0f);
  obj("B").setActive(true);
  steps(1);
  EXPECT_EQ(world_->bodyCount(), 1u);
  // The 1 m/s set before the object was switched off is still there: the first step after its
  // return moves it by 0.02, and the five steps in between add nothing.
  EXPECT_NEAR(obj("B").position().x, 0.02f, 1e-5f);
}

TEST_F(RigidBodyTest, DumpShowsVelocityAndGravity) {
  load(floatingBody(1.0f));
  steps(1);
  body("B").setVelocity({1.5f, -2, 0});
  nlohmann::json out;
  body("B").dumpState(out);
  // These numbers have exact binary forms, so the floats can be compared with JSON doubles without
  // a tolerance.
  EXPECT_EQ(out["velocity"], nlohmann::json::array({1.5, -2.0, 0.0}));
  EXPECT_EQ(out["useGravity"], false);
}

}  // namespace
}  // namespace sf::test
