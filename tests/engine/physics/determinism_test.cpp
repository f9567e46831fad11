#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace sf::test {
namespace {

class Determinism : public PhysicsTest {
 protected:
  std::vector<float> run(int steps);
  void playBothWays(const std::function<void(PhysicsWorld&)>& thorough);
  void playBothWays(const std::function<void(PhysicsWorld&)>& thorough, const std::string& text,
                    std::vector<float> (*play)(Engine&, Scene&));
};

// A pile of tumbling bodies, a push and a trigger: enough contacts for the
// solver's order to matter.
const char* kPile = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "Ramp", "position": [2, 0.5, 0], "euler": [0, 0, 20],
   "components": [{"type": "BoxCollider", "fields": {"size": [4, 0.2, 3], "friction": 0.2}}]},
  {"name": "Gate", "position": [6, 1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 4, 4], "isTrigger": true}}]},
  {"name": "A", "position": [0, 3, 0], "euler": [10, 20, 30], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]},
  {"name": "B", "position": [0.3, 4.2, 0.2], "components": [{"type": "RigidBody", "fields": {"mass": 2}},
                                                  {"type": "SphereCollider", "fields": {"bounciness": 0.5}}]},
  {"name": "C", "position": [-0.2, 5.5, -0.1], "euler": [0, 0, 80],
   "components": [{"type": "RigidBody", "fields": {"mass": 0.5}}, {"type": "CapsuleCollider", "fields": {"direction": 0}}]},
  {"name": "D", "position": [1, 7, 0], "components": [{"type": "RigidBody"}, {"type": "MeshCollider", "fields": {"mesh": "cylinder"}}]}
]})";

std::vector<float> Determinism::run(int steps) {
  std::vector<float> out;
  for (int i = 0; i < steps; ++i) {
    if (i == 10) obj("B").getComponent<RigidBody>()->addForce({300, 0, 50});
    engine_->runFrame(0.02);
    for (const char* n : {"A", "B", "C", "D"}) {
      GameObject& g = obj(n);
      Vec3 p = g.position();
      Quat q = g.rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  }
  return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(Determinism, SameInputsGiveTheSameTrajectoryBitForBit) {
  load(kPile);
  std::vector<float> first = run(300);
  // A second engine and world from scratch.
  TearDown();
  SetUp();
  load(kPile);
  std::vector<float> second = run(300);
  EXPECT_TRUE(sameBits(first, second));
  // The bodies did move and meet: not a trivially equal run.
  EXPECT_GT(std::fabs(obj("B").position().x - 0.3f), 1.0f);
}

// The pile among posts that game code moves, switches off, destroys and adds
// to while the bodies tumble; a body carries a trigger of its own.
const char* kPosts = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "P1", "position": [1.5, 0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [0.4, 1, 3]}}]},
  {"name": "P2", "position": [-1.5, 0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [0.4, 1, 3]}}]},
  {"name": "P3", "position": [0, 0.5, 1.5], "components": [{"type": "SphereCollider", "fields": {"radius": 0.6}}]},
  {"name": "P4", "position": [0, 0.5, -1.5], "components": [{"type": "CapsuleCollider", "fields": {"direction": 0}}]},
  {"name": "Gate", "position": [3, 1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 4, 4], "isTrigger": true}},
                                                 {"type": "ContactRecorder"}]},
  {"name": "A", "position": [0, 3, 0], "euler": [10, 20, 30], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"},
                                                                       {"type": "ContactRecorder"}]},
  {"name": "B", "position": [0.3, 4.2, 0.2], "components": [{"type": "RigidBody", "fields": {"mass": 2}},
                                                  {"type": "SphereCollider", "fields": {"bounciness": 0.5}},
                                                  {"type": "ContactRecorder"}],
   "children": [{"name": "Sensor", "components": [{"type": "SphereCollider", "fields": {"radius": 1.5, "isTrigger": true}}]}]},
  {"name": "C", "position": [-0.2, 5.5, -0.1], "euler": [0, 0, 80],
   "components": [{"type": "RigidBody", "fields": {"mass": 0.5}}, {"type": "CapsuleCollider", "fields": {"direction": 0}}]},
  {"name": "Rack", "position": [0, 0, -3], "children": [
    {"name": "Rail", "position": [0, 0.3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [6, 0.6, 0.4]}}]}]}
]})";

std::vector<float> runAmongPosts(Engine& engine, Scene& scene) {
  struct Change {
    int step;
    std::function<void()> apply;
  };
  GameObject* added = nullptr;
  const Change changes[] = {
      {40,
       [&] {
         scene.findByPath("P1")->setPosition({0.8f, 0.5f, 0});
       }},
      {60, [&] { scene.findByPath("P3")->setActive(false); }},
      {75, [&] { scene.destroy(*scene.findByPath("P2")); }},
      {90,
       [&] {
         added = &scene.createObject("P5");
         added->setPosition({-0.5f, 0.2f, 0.5f});
         added->addComponent<BoxCollider>().setSize({2, 0.4f, 2});
       }},
      {110, [&] { scene.findByPath("P3")->setActive(true); }},
      {130,
       [&] {
         scene.findByPath("B")->getComponent<RigidBody>()->addForce({400, 0, 60});
       }},
      {150,
       [&] {
         added->setLocalRotation(Quat::fromEuler({0, 0, 25}));
       }},
      {170, [&] { scene.findByPath("P4")->getComponent<CapsuleCollider>()->setEnabled(false); }},
      // Changes above a collider, and to its shape's figures.
      {50,
       [&] {
         scene.findByPath("Rack")->setPosition({0, 0, -1.6f});
       }},
      {65,
       [&] {
         scene.findByPath("P1")->getComponent<BoxCollider>()->setSize({0.4f, 0.6f, 3.5f});
       }},
      {80, [&] { scene.findByPath("Rack")->setActive(false); }},
      {95, [&] { scene.findByPath("Rack")->setActive(true); }},
      {120,
       [&] {
         scene.findByPath("Rack")->setLocalScale({1, 1.5f, 1});
       }},
      {190, [&] { scene.findByPath("P1")->setParent(scene.findByPath("Rack")); }},
      {160,
       [&] {
         scene.findByPath("Rack")->setLocalRotation(Quat::fromEuler({0, 30, 0}));
       }},
      {180, [&] { scene.findByPath("Rack")->addComponent<RigidBody>(); }},
      {200, [&] { scene.destroy(*scene.findByPath("Rack")->getComponent<RigidBody>()); }},
      {215, [&] { scene.findByPath("P3")->getComponent<SphereCollider>()->setTrigger(true); }},
      {230,
       [&] {
         scene.findByPath("Rack/Rail")->getComponent<BoxCollider>()->setCenter({0, 0.5f, 0});
       }},
  };
  std::vector<float> out;
  for (int i = 0; i < 260; ++i) {
    for (const Change& c : changes)
      if (c.step == i) c.apply();
    engine.runFrame(0.02);
    for (const char* n : {"A", "B", "C", "Rack"}) {
      GameObject& g = *scene.findByPath(n);
      Vec3 p = g.position();
      Quat q = g.rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    // Which colliders and bodies take part.
    const PhysicsWorld& world = *engine.findSystem<PhysicsWorld>();
    out.insert(out.end(), {static_cast<float>(world.colliderCount()), static_cast<float>(world.bodyCount())});
  }
  return out;
}

// Heaps of bodies (some of two boxes) thrown across a floor of tiles of
// several heights, in three places at once: pairs that come and go, islands
// solved together, bodies that meet one tile with more than one box.
std::string heapsScene() {
  std::string s = R"({"objects": [)";
  auto num = [](float v) { return std::to_string(v); };
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < 5; ++k) {
      float h = 0.15f * static_cast<float>((i * 3 + k * 5) % 4);
      s += R"({"name": "T)" + std::to_string(i * 5 + k) + R"(", "position": [)" + num(2.0f * i - 4) + ", " +
           num(h - 0.5f) + ", " + num(2.0f * k - 4) +
           R"(], "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 2]}}]},)";
    }
  // Made heap by heap in turn, so that no heap's bodies come first.
  for (int j = 0; j < 5; ++j)
    for (int heap = 0; heap < 3; ++heap) {
      std::string name = "H" + std::to_string(heap) + std::to_string(j);
      std::string at = "[" + num(1.0f + 4.0f * heap + 0.1f * j) + ", " + num(1.0f + 1.1f * j) + ", " +
                       num(0.2f * j - 0.4f * heap) + "]";
      std::string shape = j % 3 == 0   ? R"({"type": "BoxCollider", "fields": {"size": [1, 0.6, 0.8]}})"
                          : j % 3 == 1 ? R"({"type": "SphereCollider", "fields": {"radius": 0.45}})"
                                       : R"({"type": "CapsuleCollider", "fields": {"direction": 2}})";
      s += R"({"name": ")" + name + R"(", "position": )" + at + R"(, "euler": [)" + num(7.0f * j) + ", " +
           num(11.0f * heap) + R"(, 5], "components": [{"type": "RigidBody"}, )" + shape +
           R"(, {"type": "ContactRecorder"}])";
      if (j == 4)  // a body of two boxes
        s += R"(, "children": [{"name": "Arm", "position": [0.9, 0, 0], "components": [{"type": "BoxCollider",
               "fields": {"size": [0.8, 0.3, 0.3]}}]}])";
      s += "},";
    }
  s.back() = ']';
  return s + "}";
}

std::vector<float> runHeaps(Engine& engine, Scene& scene) {
  std::vector<float> out;
  for (int i = 0; i < 420; ++i) {
    for (int heap = 0; heap < 3; ++heap)
      for (int j = 0; j < 5; ++j) {
        GameObject& g = *scene.findByPath("H" + std::to_string(heap) + std::to_string(j));
        if (i == 30) g.getComponent<RigidBody>()->addForce({250.0f + 40.0f * j, 0, 60.0f * (heap - 1)});
        if (i == 120) g.getComponent<RigidBody>()->addForce({-150, 200, -40.0f * j});
        // Late on, one heap is thrown past the others, which have gone to sleep.
        if (i == 300 && heap == 0) g.getComponent<RigidBody>()->addForce({400, 120, 30.0f * j});
        if (i % 4 == 0) {
          Vec3 p = g.position();
          Quat q = g.rotation();
          out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
      }
    engine.runFrame(0.02);
  }
  return out;
}

// Plays a scene as the game does and again with `thorough` set on the
// world; both must give the same poses to the bit and the same events.
void Determinism::playBothWays(const std::function<void(PhysicsWorld&)>& thorough, const std::string& text,
                               std::vector<float> (*play)(Engine&, Scene&)) {
  TearDown();
  SetUp();
  load(text);
  const std::vector<float> cheap = play(*engine_, scene());
  const std::vector<std::string> cheapEvents = eventLog();
  TearDown();
  SetUp();
  thorough(*world_);
  load(text);
  const std::vector<float> every = play(*engine_, scene());
  EXPECT_TRUE(sameBits(cheap, every));
  EXPECT_EQ(cheapEvents, eventLog());
  EXPECT_GT(cheapEvents.size(), 5u);
  // The bodies moved: not a trivially equal run.
  EXPECT_NE(std::vector<float>(cheap.begin(), cheap.begin() + 7), std::vector<float>(cheap.end() - 7, cheap.end()));
}

void Determinism::playBothWays(const std::function<void(PhysicsWorld&)>& thorough) {
  playBothWays(thorough, kPosts, &runAmongPosts);
  // The posts were met.
  EXPECT_GT(std::fabs(obj("B").position().x - 0.3f), 1.0f);
}

TEST_F(Determinism, CollidersLeftOutOfTheBoxRefreshPlayAsWithEveryBoxRefreshed) {
  playBothWays([](PhysicsWorld& w) { w.setRefreshEveryBox(true); });
}

// The step looks only at colliders told of a change (their object or a
// parent moved, their make-up or shape changed); looking at every collider
// at every step must find nothing more.
TEST_F(Determinism, CollidersToldOfTheirChangesPlayAsWithEveryColliderLookedAt) {
  playBothWays([](PhysicsWorld& w) { w.setLookAtEveryCollider(true); });
  // The rail began out of reach; it was met only because the world noticed
  // its rack move, turn and grow.
  const std::vector<std::string>& events = eventLog();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                          [](const std::string& e) { return e.find(":Rail") != std::string::npos; }));
}

// The broadphase's trees take another shape whenever a collider is added,
// however far away; the run must not follow them.
TEST_F(Determinism, TheBroadphaseTreesShapeChangesNothing) {
  const auto reshaped = [](PhysicsWorld& w) { w.setTreesReshapedEveryStep(true); };
  playBothWays(reshaped);
  playBothWays(reshaped, heapsScene(), &runHeaps);
}

TEST_F(Determinism, ReloadedSceneRunsInAFreshWorld) {
  load(kPile);
  std::vector<float> first = run(200);
  scene().requestReload();
  std::vector<float> second = run(200);
  EXPECT_TRUE(sameBits(first, second));
  // Loading the text again (without the engine's unload notice) does the same.
  load(kPile);
  std::vector<float> third = run(200);
  EXPECT_TRUE(sameBits(first, third));
}

}  // namespace
}  // namespace sf::test
