// Cost of the physics step in a world the size of the main scene: one
// character body carrying two rag-dolls of 11 capsules each, 60 static road
// colliders, 20 triggers along the course and a handful of loose pieces.
// Reported per step (0.02 s) and per second of game time (50 steps), with
// the rag-dolls alive (kinematic, following the flying character) and dead
// (dynamic, joined, falling and coming to rest).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"

namespace {

std::string vec(float x, float y, float z) {
  return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
}

std::string capsule(const std::string& name, sf::Vec3 at, float radius, float height,
                    const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "position": )" + vec(at.x, at.y, at.z) +
         R"(, "components": [{"type": "CapsuleCollider", "fields": {"radius": )" + std::to_string(radius) +
         R"(, "height": )" + std::to_string(height) + R"(}}], "children": [)" + children + "]}";
}

// Pelvis, spine, head, two arms of two parts, two legs of two parts.
std::string ragdoll(const std::string& name, float z) {
  std::string arms =
      capsule("UpperArmL", {0.25f, 0.3f, 0}, 0.06f, 0.3f, capsule("LowerArmL", {0, -0.3f, 0}, 0.05f, 0.3f)) + "," +
      capsule("UpperArmR", {-0.25f, 0.3f, 0}, 0.06f, 0.3f, capsule("LowerArmR", {0, -0.3f, 0}, 0.05f, 0.3f));
  std::string spine =
      capsule("Spine", {0, 0.35f, 0}, 0.12f, 0.4f, capsule("Head", {0, 0.45f, 0}, 0.1f, 0.25f) + "," + arms);
  std::string legs = capsule("ThighL", {0.1f, -0.35f, 0}, 0.08f, 0.4f, capsule("ShinL", {0, -0.4f, 0}, 0.06f, 0.4f)) +
                     "," +
                     capsule("ThighR", {-0.1f, -0.35f, 0}, 0.08f, 0.4f, capsule("ShinR", {0, -0.4f, 0}, 0.06f, 0.4f));
  return R"({"name": ")" + name + R"(Rig", "position": )" + vec(0, 0, z) + R"(, "children": [{"name": ")" + name +
         R"(", "components": [{"type": "Ragdoll", "fields": {"mass": 60}}], "children": [)" +
         capsule("Pelvis", {0, 0, 0}, 0.13f, 0.3f, spine + "," + legs) + "]}]}";
}

std::string mainSceneSizedWorld() {
  std::string objects;
  // 60 road colliders along X: 20 road slabs, 20 kerbs, 20 props' solid bases.
  for (int i = 0; i < 20; ++i) {
    float x = i * 30.0f;
    objects += R"({"name": "Road", "tag": "Ground", "position": )" + vec(x, -0.5f, 0) +
               R"(, "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 12]}}]},)";
    objects += R"({"name": "Kerb", "position": )" + vec(x, 0.2f, 6.5f) +
               R"(, "components": [{"type": "BoxCollider", "fields": {"size": [30, 0.4, 1]}}]},)";
    objects += R"({"name": "Base", "position": )" + vec(x + 12, 0.5f, -4) +
               R"(, "components": [{"type": "MeshCollider", "fields": {"mesh": "cylinder"}}]},)";
  }
  // 20 triggers: rebound pads, road triggers, the sea.
  for (int i = 0; i < 20; ++i)
    objects += R"({"name": "Trigger", "tag": "Rebound", "position": )" + vec(15.0f + i * 30.0f, 2, 0) +
               R"(, "components": [{"type": "BoxCollider", "fields": {"size": [2, 4, 8], "isTrigger": true}}]},)";
  // Loose pieces of a breakable prop.
  for (int i = 0; i < 6; ++i)
    objects += R"({"name": "Piece", "position": )" + vec(40.0f + i * 0.6f, 1.0f + i * 0.3f, 0) +
               R"(, "components": [{"type": "RigidBody", "fields": {"mass": 0.5}}, {"type": "MeshCollider"}]},)";
  // The character with its two rigs.
  objects += R"({"name": "Player", "tag": "Player", "position": [0, 3, 0], "components": [
      {"type": "RigidBody", "fields": {"mass": 1}}, {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}}],
      "children": [)" +
             ragdoll("Woman", 0.3f) + "," + ragdoll("Man", -0.3f) + "]}";
  return R"({"objects": [)" + objects + "]}";
}

struct World {
  std::unique_ptr<sf::SettingsStore> store = sf::SettingsStore::inMemory();
  std::unique_ptr<sf::Engine> engine;
  sf::PhysicsWorld* physics = nullptr;
  std::string text = mainSceneSizedWorld();
  bool dead = false;
  int steps = 0;

  explicit World(bool deadRagdolls) : dead(deadRagdolls) {
    sf::registerCoreComponents();
    sf::registerPhysicsComponents();
    sf::setStore(store.get());
    engine = std::make_unique<sf::Engine>();
    physics = &sf::installPhysics(*engine);
    load();
  }
  ~World() {
    engine.reset();
    sf::setStore(nullptr);
  }

  // A launch: the character flies on along +X at 15 m/s and bounces.
  void load() {
    engine->scene().loadText(text, "bench.json");
    sf::GameObject* player = engine->scene().findByPath("Player");
    player->getComponent<sf::RigidBody>()->setVelocity({15, 8, 0});
    if (dead)
      for (const char* r : {"Player/WomanRig/Woman", "Player/ManRig/Man"}) {
        sf::GameObject* g = engine->scene().findByPath(r);
        g->getComponent<sf::Ragdoll>()->setState(sf::Ragdoll::State::Dead);
        g->parent()->setParent(nullptr, true);
      }
    steps = 0;
  }

  void step() {
    physics->fixedStep(0.02f);
    // Ten seconds of game time, then a fresh run, as the game reloads.
    if (++steps == 500) load();
  }
};

void stepBench(benchmark::State& state, bool dead) {
  World w(dead);
  for (auto _ : state) w.step();
  state.counters["bodies"] = static_cast<double>(w.physics->bodyCount());
  state.counters["colliders"] = static_cast<double>(w.physics->colliderCount());
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void secondBench(benchmark::State& state, bool dead) {
  World w(dead);
  for (auto _ : state)
    for (int i = 0; i < 50; ++i) w.step();
  state.counters["gameSeconds/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PhysicsStepAliveRagdolls(benchmark::State& s) { stepBench(s, false); }
void BM_PhysicsStepDeadRagdolls(benchmark::State& s) { stepBench(s, true); }
void BM_PhysicsGameSecondAliveRagdolls(benchmark::State& s) { secondBench(s, false); }
void BM_PhysicsGameSecondDeadRagdolls(benchmark::State& s) { secondBench(s, true); }

// What one static collider that never moves costs a physics step, beside
// what it costs Bullet's own step: the world above with 0 and 2000 extra
// static boxes beside the course, the time of Bullet's step and of the rest
// of ours measured apart; per collider and step, from the difference.
// Counters: bullet_ns_per_collider (inside Bullet's step),
// own_ns_per_collider (our sync, write-back and events), total_ns and
// total_over_bullet (the whole step's cost of a collider over Bullet's).
std::string staticBoxes(int n) {
  std::string objects;
  for (int i = 0; i < n; ++i) {
    const int pair = i / 2;  // one each side of the course
    objects += std::string(i ? "," : "") + R"({"name": "Prop", "position": )" +
               vec(static_cast<float>(pair) * 2.0f, 1.0f, (i % 2 ? 1.0f : -1.0f) * 60.0f) +
               R"(, "components": [{"type": "BoxCollider"}]})";
  }
  return R"({"name": "Props", "children": [)" + objects + "]}";
}

void BM_StaticColliderCost(benchmark::State& state) {
  constexpr int kProps = 2000;
  constexpr int kSteps = 400;
  double bullet[2] = {0, 0}, own[2] = {0, 0};
  for (auto _ : state) {
    for (int withProps = 0; withProps < 2; ++withProps) {
      World w(false);
      w.text.insert(w.text.size() - 2, "," + staticBoxes(withProps ? kProps : 0));
      w.load();
      for (int i = 0; i < 50; ++i) w.physics->fixedStep(0.02f);
      w.physics->setProfiling(true);
      for (int i = 0; i < kSteps; ++i) w.physics->fixedStep(0.02f);
      sf::PhysicsWorld::StepProfile p = w.physics->profile();
      w.physics->setProfiling(false);
      bullet[withProps] += p.bulletSeconds / static_cast<double>(p.steps);
      own[withProps] += p.ownSeconds / static_cast<double>(p.steps);
    }
  }
  const double per = 1e9 / static_cast<double>(state.iterations()) / kProps;
  const double bulletNs = (bullet[1] - bullet[0]) * per;
  const double ownNs = (own[1] - own[0]) * per;
  state.counters["bullet_ns_per_collider"] = bulletNs;
  state.counters["own_ns_per_collider"] = ownNs;
  state.counters["total_ns"] = bulletNs + ownNs;
  state.counters["total_over_bullet"] = bulletNs > 0 ? (bulletNs + ownNs) / bulletNs : 0.0;
}
BENCHMARK(BM_StaticColliderCost)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_PhysicsStepAliveRagdolls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepDeadRagdolls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsGameSecondAliveRagdolls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsGameSecondDeadRagdolls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
