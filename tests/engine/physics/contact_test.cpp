/*
 * Drives contact and trigger events through whole scenes: each test loads objects from JSON,
 * advances the world in fixed steps of 0.02 s, then reads what was heard. A recorder holds the
 * counts and last partner of one object, while the event log keeps the order across objects as
 * listener:kind:other. Counts go up when a touch or overlap begins, not for every step it lasts.
 * Several tests change the scene between steps, so the world has to run again before the effect
 * can be read.
 */
#include "physics_test_support.h"

namespace sf::test {
namespace {

using ContactEvents = PhysicsTest;

// Splices the given object text in front of the ball, so its colliders are created first, which
// the event order tests rely on. The text must be complete JSON objects without a trailing comma,
// since the comma is added here. The extra fields go to the RigidBody alone; left empty they give
// an empty field set.
std::string ballOver(const std::string& what, float y = 3.0f, const std::string& ballFields = "") {
  return std::string(R"({"objects": [)") + what + R"(,
    {"name": "Ball", "position": [0, )" +
         std::to_string(y) + R"(, 0], "components": [
      {"type": "RigidBody", "fields": {)" +
         ballFields + R"(}}, {"type": "SphereCollider", "fields": {"radius": 0.5}},
      {"type": "ContactRecorder"}]}]})";
}

TEST_F(ContactEvents, BallDroppedOnABoxBeginsOneContactEachSide) {
  load(ballOver(kGround));
  steps(300);  // falls, lands, rolls to rest
  // The ball lies on the ground for many of the 300 steps; a contact that broke and formed again
  // would make this 2.
  EXPECT_EQ(recorder("Ball").contacts, 1);
  EXPECT_EQ(recorder("Ball").lastOther, "Ground");
  EXPECT_EQ(recorder("Ground").contacts, 1);
  EXPECT_EQ(recorder("Ground").lastOther, "Ball");
  EXPECT_EQ(recorder("Ball").triggers, 0);
  // A solid pair tells the side whose collider was created first, first.
  EXPECT_EQ(eventLog(), (std::vector<std::string>{"Ground:contact:Ball", "Ball:contact:Ground"}));
}

TEST_F(ContactEvents, BouncingBallBeginsAContactAtEveryBounce) {
  std::string ground = R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
      {"type": "BoxCollider", "fields": {"size": [20, 1, 20], "bounciness": 1}}]})";
  load(ballOver(ground, 3.0f));
  // The helper passes fields only to the RigidBody, so the collider's bounciness is set on the
  // loaded component before the first step.
  obj("Ball").getComponent<SphereCollider>()->bounciness = 1.0f;
  steps(150);  // three seconds: a few bounces
  // The ball's underside starts 2.5 m above the ground. At 9.81 m/s² it lands after about 0.71 s
  // and, with full rebound, again about 1.43 s later, so two landings fit in three seconds. The
  // upper limit catches a contact counted at every step.
  EXPECT_GE(recorder("Ball").contacts, 2);
  EXPECT_LE(recorder("Ball").contacts, 6);
}

TEST_F(ContactEvents, TriggerEnteredOnceCallsBothSidesOnce) {
  // The gate fills heights 0.75 to 1.25, and the ball starts with its underside at 2.5, so the
  // overlap begins during the fall and not at load.
  std::string trigger = R"({"name": "Gate", "tag": "Rebound", "position": [0, 1, 0], "components": [
      {"type": "BoxCollider", "fields": {"size": [4, 0.5, 4], "isTrigger": true}}, {"type": "ContactRecorder"}]})";
  load(ballOver(trigger, 3.0f));
  steps(100);  // falls through the gate and on, nothing below
  EXPECT_EQ(recorder("Ball").triggers, 1);
  EXPECT_EQ(recorder("Ball").lastOther, "Gate");
  EXPECT_EQ(recorder("Gate").triggers, 1);
  EXPECT_EQ(recorder("Gate").lastOther, "Ball");
  EXPECT_EQ(recorder("Ball").contacts, 0);
  EXPECT_LT(obj("Ball").position().y, -5.0f);  // a trigger does not stop it
  // The entering collider's side is told first.
  EXPECT_EQ(eventLog(), (std::vector<std::string>{"Ball:trigger:Gate", "Gate:trigger:Ball"}));
}

TEST_F(ContactEvents, KinematicBodyMeetsStaticTriggers) {
  load(R"({"objects": [
    {"name": "Gate", "position": [5, 0, 0], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "ContactRecorder"}]},
    {"name": "Mover", "components": [{"type": "RigidBody", "fields": {"isKinematic": true}},
                                     {"type": "CapsuleCollider"}, {"type": "ContactRecorder"}]}]})");
  for (int i = 0; i < 100; ++i) {
    // Moves 0.1 per step, from x = 0 to 9.9, so the capsule enters the gate at x = 5 and leaves on
    // the far side. The position is set before the step so that this step sees it.
    obj("Mover").setPosition({i * 0.1f, 0, 0});
    steps(1);
  }
  EXPECT_EQ(recorder("Mover").triggers, 1);
  EXPECT_EQ(recorder("Gate").triggers, 1);
}

TEST_F(ContactEvents, SwitchedOffTriggerIsEnteredAgainWhenSwitchedOn) {
  load(R"({"objects": [
    {"name": "Gate", "components": [
      {"type": "BoxCollider", "fields": {"size": [3, 3, 3], "isTrigger": true}}, {"type": "ContactRecorder"}]},
    {"name": "Ball", "components": [{"type": "RigidBody", "fields": {"useGravity": false}},
                                    {"type": "SphereCollider"}, {"type": "ContactRecorder"}]}]})");
  // Both objects sit at the origin and gravity is off, so the overlap lasts until the gate itself
  // is taken away.
  steps(5);
  EXPECT_EQ(recorder("Ball").triggers, 1);
  obj("Gate").setActive(false);
  steps(5);
  // Only the ball's sphere is left.
  EXPECT_EQ(world_->colliderCount(), 1u);
  obj("Gate").setActive(true);
  steps(5);
  EXPECT_EQ(recorder("Ball").triggers, 2);
  // A disabled collider leaves the world as well.
  obj("Gate").getComponent<BoxCollider>()->setEnabled(false);
  steps(5);
  obj("Gate").getComponent<BoxCollider>()->setEnabled(true);
  steps(5);
  EXPECT_EQ(recorder("Ball").triggers, 3);
}

TEST_F(ContactEvents, DisabledColliderLetsABodyFallThrough) {
  load(ballOver(kGround, 2.0f));
  obj("Ground").getComponent<BoxCollider>()->setEnabled(false);
  steps(100);
  EXPECT_LT(obj("Ball").position().y, -5.0f);
  EXPECT_EQ(recorder("Ball").contacts, 0);
}

TEST_F(ContactEvents, SleepingBodyFallsWhenItsGroundGoes) {
  load(ballOver(kGround, 0.5f));
  steps(200);
  // Asserted, not expected: with the ball still awake, the fall below would not show that losing
  // the ground wakes a sleeper.
  ASSERT_TRUE(body("Ball").isSleeping());
  obj("Ground").setActive(false);
  steps(50);
  EXPECT_LT(obj("Ball").position().y, -1.0f);
}

TEST_F(ContactEvents, ColliderOnAChildBelongsToTheBodyAndBothObjectsAreTold) {
  load(std::string(R"({"objects": [)") + kGround + R"(,
    {"name": "Player", "position": [0, 3, 0], "components": [{"type": "RigidBody"}, {"type": "ContactRecorder"}],
     "children": [{"name": "Feet", "position": [0, -1, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}}, {"type": "ContactRecorder"}]}]}]})");
  steps(150);
  // The Player has a body but no collider and the Feet a collider but no body, yet the single
  // landing is counted once on each.
  EXPECT_EQ(recorder("Player").contacts, 1);
  EXPECT_EQ(recorder("Player/Feet").contacts, 1);
  EXPECT_EQ(recorder("Ground").contacts, 1);
  EXPECT_EQ(recorder("Ground").lastOther, "Feet");  // the collider's own object
  // The feet rest on the ground, so the body's origin is 1.25 above it.
  EXPECT_NEAR(obj("Player").position().y, 1.25f, 0.05f);
}

TEST_F(ContactEvents, EventsOfOneStepComeInCreationOrder) {
  load(R"({"objects": [
    {"name": "G1", "position": [-3, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 2]}}]},
    {"name": "G2", "position": [3, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 2]}}]},
    {"name": "B2", "position": [3, 2, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"},
                                                 {"type": "ContactRecorder"}]},
    {"name": "B1", "position": [-3, 2, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"},
                                                  {"type": "ContactRecorder"}]}]})");
  steps(100);
  // Both balls fall from the same height and land together. B2 is created before B1, yet B1 comes
  // first, matching G1 before G2. The grounds have no recorder, so only the balls' sides are
  // logged.
  EXPECT_EQ(eventLog(), (std::vector<std::string>{"B1:contact:G1", "B2:contact:G2"}));
}

TEST_F(ContactEvents, HandlerThatSwitchesObjectsOffIsSafe) {
  class Switcher : public Component {
   public:
    void onTrigger(Component& other) override { other.gameObject().setActive(false); }
  };
  // The type has to be registered before the load, because the scene text asks for it by name.
  ComponentTypes::add<Switcher>("Switcher");
  load(R"({"objects": [
    {"name": "Gate", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "ContactRecorder"}]},
    {"name": "Ball", "components": [{"type": "RigidBody", "fields": {"useGravity": false}},
                                    {"type": "SphereCollider"}, {"type": "Switcher"}]}]})");
  steps(3);
  EXPECT_FALSE(obj("Gate").activeSelf());
  // The ball is the entering side and is told first; its handler switches the gate off, so the
  // gate's recorder is passed over.
  EXPECT_EQ(recorder("Gate").triggers, 0);  // switched off before its turn
  steps(3);
  EXPECT_EQ(world_->colliderCount(), 1u);
}

TEST_F(ContactEvents, TriggerOverlapsNobodyHearsAreFoundWhenSomebodyComesToListen) {
  // Registered types that leave onTrigger alone hear nothing; a registered
  // or unregistered type with its own onTrigger hears.
  class Unregistered : public Component {
   public:
    void onTrigger(Component&) override {}
  };
  const std::string scene = R"({"objects": [
    {"name": "Gate", "components": [{"type": "BoxCollider", "fields": {"size": [3, 3, 3], "isTrigger": true}}]},
    {"name": "Ball", "components": [{"type": "RigidBody", "fields": {"useGravity": false}},
                                    {"type": "SphereCollider"}]}]})";
  load(scene);
  EXPECT_FALSE(obj("Gate").getComponent<BoxCollider>()->hearsTriggers());
  EXPECT_TRUE(obj("Ball").addComponent<Unregistered>().hearsTriggers());
  // Loads afresh to drop the listener just added, so the next steps run with nobody hearing.
  load(scene);
  steps(5);  // the ball sits inside the gate, unheard
  // A listener that joins while they overlap hears the overlap begin.
  obj("Ball").addComponent<ContactRecorder>();
  EXPECT_TRUE(obj("Ball").getComponent<ContactRecorder>()->hearsTriggers());
  steps(5);
  EXPECT_EQ(recorder("Ball").triggers, 1);
  EXPECT_EQ(recorder("Ball").lastOther, "Gate");
  // One switched off is still a listener: switched on again inside the
  // gate, it hears no new beginning (the overlap goes on).
  recorder("Ball").setEnabled(false);
  steps(5);
  recorder("Ball").setEnabled(true);
  steps(5);
  // Unlike switching off a collider, which ends the overlap, switching off the listener leaves it
  // running, so the count stays at 1.
  EXPECT_EQ(recorder("Ball").triggers, 1);
  // Out and in again: heard again.
  obj("Ball").setPosition({10, 0, 0});
  // At x = 10 the ball is far outside the gate, which reaches only to 1.5; these steps let the
  // world see the overlap end before the ball returns.
  steps(3);
  obj("Ball").setPosition({0, 0, 0});
  steps(3);
  EXPECT_EQ(recorder("Ball").triggers, 2);
}

}  // namespace
}  // namespace sf::test
