// Cost of one frame of the character's flight once the launch has played out
// (the frame loop's dive check and sky rotation, the camera follow point and
// the backdrop routine), and the heap allocations such a frame makes (goal:
// none).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "game/common/runtime.h"
#include "game/run/player_controller.h"

#include "count_allocations.h"

namespace {

const char* kFlight = R"({
  "name": "bench-flight",
  "materials": [{"name": "sky", "floats": {"_Exposure": 1.0, "_Rotation": 0.0}}],
  "settings": {"skybox": "@sky"},
  "objects": [
    {"name": "World", "children": [
      {"name": "Player", "tag": "Player", "components": [
        {"type": "RigidBody"},
        {"type": "PlayerController", "id": "pc", "fields": {
          "flyRatio": 1, "firstFlyForce": [900, 900, 0], "firstRiseTime": 0.2,
          "camFollowPoint": "@point", "manRoot": "@root", "camHeight": 8,
          "fakeBackground": "@backdrop", "firstFlySmoke": "@smoke"
        }}
      ], "children": [{"name": "ManRoot", "id": "root"}]},
      {"name": "CamFollowPoint", "id": "point"},
      {"name": "FakeBackground", "id": "backdrop", "active": false, "children": [{"name": "Picture"}]},
      {"name": "Smoke", "id": "smoke", "active": false}
    ]}
  ]
})";

void BM_FlightFrame(benchmark::State& state) {
  auto store = sf::SettingsStore::inMemory();
  sf::setStore(store.get());
  {
    auto engine = std::make_unique<sf::Engine>();
    sf::game::installRuntime(*engine);
    engine->scene().loadText(kFlight, "bench-flight.json");
    engine->runFrame(1.0 / 60.0);
    auto* pc = dynamic_cast<sf::game::PlayerController*>(engine->scene().findById("pc"));
    if (pc) pc->FirstFly();
    // Past every launch step (2 x 0.2 s + 0.5 s) and the backdrop's tweens.
    for (int i = 0; i < 120; ++i) engine->runFrame(1.0 / 60.0);
    long long allocs = 0;
    long long frames = 0;
    for (auto _ : state) {
      const long long before = sf::bench::allocations();
      engine->runFrame(1.0 / 60.0);
      allocs += sf::bench::allocations() - before;
      ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  }
  sf::setStore(nullptr);
}
BENCHMARK(BM_FlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
