#include <nlohmann/json.hpp>

#include "physics_test_support.h"

namespace sf::test {
namespace {

using RagdollTest = PhysicsTest;

// A character body carrying two rigs, each with a rag-doll of three bones:
// a pelvis with the spine below it in the hierarchy, the spine with the head.
std::string rig(const std::string& name, float z) {
  return R"({"name": ")" + name + R"(Rig", "position": [0, 0, )" + std::to_string(z) + R"(], "children": [
    {"name": ")" +
         name + R"(", "components": [{"type": "Ragdoll", "fields": {"mass": 6}}], "children": [
      {"name": "Pelvis", "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.15, "height": 0.5}}],
       "children": [{"name": "Spine", "position": [0, 0.5, 0],
         "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.12, "height": 0.5}}],
         "children": [{"name": "Head", "position": [0, 0.45, 0],
           "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.12, "height": 0.3}}]}]}]}]}]})";
}

std::string character() {
  return std::string(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 20]}}]})") +
         R"(,
    {"name": "Player", "position": [0, 5, 0], "components": [
        {"type": "RigidBody", "fields": {"useGravity": false}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}],
     "children": [)" +
         rig("Woman", 0.4f) + "," + rig("Man", -0.4f) + "]}]}";
}

TEST_F(RagdollTest, BuildsKinematicBonesWithBodiesShareOfTheMass) {
  load(character());
  Ragdoll* woman = obj("Player/WomanRig/Woman").getComponent<Ragdoll>();
  ASSERT_NE(woman, nullptr);
  auto bones = woman->boneBodies();
  ASSERT_EQ(bones.size(), 3u);
  for (RigidBody* b : bones) {
    EXPECT_TRUE(b->isKinematic);
    EXPECT_FLOAT_EQ(b->mass, 2.0f);
  }
  // The first child of the rag-doll's object carries a body.
  EXPECT_EQ(obj("Player/WomanRig/Woman").child(0)->getComponent<RigidBody>(), bones[0]);
  steps(20);
  EXPECT_EQ(world_->bodyCount(), 7u);
  // The bones sit inside the character's capsule without pushing it.
  EXPECT_EQ(body("Player").velocity(), (Vec3{0, 0, 0}));
  EXPECT_EQ(obj("Player").position(), (Vec3{0, 5, 0}));
  nlohmann::json out;
  woman->dumpState(out);
  EXPECT_EQ(out["ragdollState"], "Alive");
}

TEST_F(RagdollTest, DeadRagdollFallsWhileTheAliveOneFollowsTheCharacter) {
  load(character());
  GameObject& player = obj("Player");
  steps(5);
  // The character flies along +X; both rigs go with it.
  for (int i = 0; i < 10; ++i) {
    player.setPosition(player.position() + Vec3{0.1f, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(obj("Player/WomanRig/Woman/Pelvis").position().x, 1.0f, 1e-4f);
  // Dead: the woman's rig goes limp and is taken off the character.
  Ragdoll* woman = obj("Player/WomanRig/Woman").getComponent<Ragdoll>();
  woman->setState(Ragdoll::State::Dead);
  EXPECT_TRUE(woman->isDead());
  EXPECT_EQ(world_->jointCount(), 2u);
  GameObject& womanRig = obj("Player/WomanRig");
  womanRig.setParent(player.parent(), true);
  for (int i = 0; i < 40; ++i) {
    player.setPosition(player.position() + Vec3{0.1f, 0, 0});
    steps(1);
  }
  GameObject& womanPelvis = obj("WomanRig/Woman/Pelvis");
  GameObject& manPelvis = obj("Player/ManRig/Man/Pelvis");
  // The man still rides with the character at its height.
  EXPECT_NEAR(manPelvis.position().x, player.position().x, 1e-4f);
  EXPECT_NEAR(manPelvis.position().y, 5.0f, 1e-4f);
  // The woman fell (with the speed she had, 5 m/s forward).
  EXPECT_LT(womanPelvis.position().y, 3.0f);
  // Her bones stay joined: the head stays near the spine.
  Vec3 d = obj("WomanRig/Woman/Pelvis/Spine/Head").position() - obj("WomanRig/Woman/Pelvis/Spine").position();
  EXPECT_LT(d.length(), 0.7f);
  // She comes to rest on the ground while the character flies on.
  for (int i = 0; i < 300; ++i) {
    player.setPosition(player.position() + Vec3{0.1f, 0, 0});
    steps(1);
  }
  EXPECT_LT(womanPelvis.position().y, 0.6f);
  EXPECT_GT(womanPelvis.position().y, -0.1f);
  EXPECT_LT(womanPelvis.position().x, player.position().x - 20.0f);
  EXPECT_NEAR(manPelvis.position().x, player.position().x, 1e-4f);
}

TEST_F(RagdollTest, DyingCarriesTheMotionTheBonesHad) {
  load(character());
  GameObject& player = obj("Player");
  steps(2);
  for (int i = 0; i < 5; ++i) {
    player.setPosition(player.position() + Vec3{0.2f, 0, 0});  // 10 m/s
    steps(1);
  }
  Ragdoll* man = obj("Player/ManRig/Man").getComponent<Ragdoll>();
  man->setState(Ragdoll::State::Dead);
  obj("Player/ManRig").setParent(nullptr, true);
  steps(1);
  EXPECT_NEAR(man->boneBodies()[0]->velocity().x, 10.0f, 0.5f);
}

TEST_F(RagdollTest, AliveAgainFollowsOnceMore) {
  load(character());
  Ragdoll* man = obj("Player/ManRig/Man").getComponent<Ragdoll>();
  man->setState(Ragdoll::State::Dead);
  steps(20);
  man->setState(Ragdoll::State::Alive);
  EXPECT_EQ(world_->jointCount(), 0u);
  for (RigidBody* b : man->boneBodies()) EXPECT_TRUE(b->isKinematic);
  obj("Player").setPosition({4, 5, 0});
  obj("Player/ManRig/Man/Pelvis").setLocalPosition({0, 0, 0});
  steps(1);
  EXPECT_NEAR(obj("Player/ManRig/Man/Pelvis").position().x, 4.0f, 1e-4f);
}

}  // namespace
}  // namespace sf::test
