// Cost of one frame of a run in flight, with the game's own per-frame work:
// the run controller's frame loop, its camera follow point and launch
// backdrop routines, the distance bar and its label, the scenery movers and
// the draw counter, and the heap allocations such a frame makes (goal: none
// once the launch's own steps have run).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "game/runtime/runtime.h"
#include "game/run/player_controller.h"

#include "count_allocations.h"

namespace {

constexpr const char* kFlight = R"({
  "name": "flight-frame",
  "materials": [{"name": "sky", "floats": {"_Exposure": 1.0, "_Rotation": 0.0}}],
  "settings": {"skybox": "@sky"},
  "objects": [
    {"name": "World", "children": [
      {"name": "Player", "id": "player", "tag": "Player", "position": [10, 30, 0],
       "components": [
         {"type": "RigidBody"},
         {"type": "PlayerController", "id": "pc", "fields": {
           "firstRiseTime": 0.5, "firstFlyCam": "@firstFlyCam", "followCam": "@followCam",
           "camFollowPoint": "@camFollowPoint", "camHeight": 8, "fakeBackground": "@fakeBackground",
           "progressBar": "@bar", "manRoot": "@manRoot"}}],
       "children": [{"name": "ManRoot", "id": "manRoot"}]},
      {"name": "FakeBackground", "id": "fakeBackground", "active": false, "children": [{"name": "Picture"}]},
      {"name": "FirstFlyCam", "components": [{"type": "VirtualCamera", "id": "firstFlyCam"}]},
      {"name": "FollowCam", "components": [{"type": "VirtualCamera", "id": "followCam"}]},
      {"name": "CamFollowPoint", "id": "camFollowPoint"},
      {"name": "Buoy", "components": [{"type": "FloatOnSea", "fields": {"motionCycle": 1, "motionRange": 5}}]},
      {"name": "Star", "components": [{"type": "StarRotate", "fields": {"rotateSpeed": 1}}]},
      {"name": "Mill", "components": [{"type": "WindmillRotate", "fields": {"rotateSpeed": 1}}]},
      {"name": "Sky", "components": [{"type": "SkyBackground", "fields": {"plane": "@plane", "rocket": "@rocket"}}]},
      {"name": "Plane", "id": "plane"},
      {"name": "Rocket", "id": "rocket"},
      {"name": "Draws", "components": [{"type": "Runway"}]}
    ]},
    {"name": "Canvas", "tag": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [
        {"type": "Slider", "id": "slider", "fields": {"maxValue": 1}},
        {"type": "Image", "id": "fill"},
        {"type": "Text", "id": "distanceText"},
        {"type": "ProgressBar", "id": "bar", "fields": {
          "currentLevelLength": 3000, "slider": "@slider", "fillImage": "@fill",
          "progressText": "@distanceText", "playerController": "@pc"}}]}
    ]}
  ]
})";

struct Flight {
  std::unique_ptr<sf::SettingsStore> store = sf::SettingsStore::inMemory();
  std::unique_ptr<sf::Engine> engine;
  sf::RigidBody* body = nullptr;

  Flight() {
    sf::setStore(store.get());
    engine = std::make_unique<sf::Engine>();
    sf::game::installRuntime(*engine);
    engine->scene().loadText(kFlight, "flight-frame.json");
    engine->runFrame(1.0 / 60.0);  // first-frame hooks
    auto* pc = engine->scene().findComponents<sf::game::PlayerController>()[0];
    body = pc->rb.get();
    pc->FirstFly();
    // Straight ahead without gravity: nothing is touched, the end-of-run test
    // is armed once the launch steps have run and never fires.
    body->setUseGravity(false);
    body->setVelocity({20, 0, 0});
    for (int i = 0; i < 120; ++i) engine->runFrame(1.0 / 60.0);
  }
  ~Flight() {
    engine.reset();
    sf::setStore(nullptr);
  }
};

void BM_FlightFrame(benchmark::State& state) {
  Flight f;
  long long allocs = 0;
  long long frames = 0;
  for (auto _ : state) {
    long long before = sf::bench::allocations();
    f.engine->runFrame(1.0 / 60.0);
    allocs += sf::bench::allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_FlightFrame);

}  // namespace

BENCHMARK_MAIN();
