// Cost of a coin burst: 20 coins started and flown until they have landed
// and faded, and how many scene objects repeated bursts create (goal: none
// once the pool holds 20 free coins).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "game/runtime/runtime.h"
#include "game/effects/coin_tween_panel.h"

namespace {

const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "CoinTweenPanel", "fields": {"coinTemplate": "@coin"}}],
     "children": [{"name": "Coins"}, {"name": "Mid", "position": [0, 300, 0]}]},
    {"name": "Target", "id": "target", "position": [-400, 860, 0]}]}],
  "templates": [{"name": "Coin", "id": "coin", "components": [{"type": "Image"}, {"type": "CoinTween"}]}]})";

struct World {
  std::unique_ptr<sf::SettingsStore> store = sf::SettingsStore::inMemory();
  std::unique_ptr<sf::Engine> engine;
  sf::game::CoinTweenPanel* panel = nullptr;
  sf::Ref<sf::GameObject> target;

  World() {
    sf::setStore(store.get());
    engine = std::make_unique<sf::Engine>();
    sf::game::installRuntime(*engine);
    engine->scene().loadText(kScene, "bench.json");
    engine->runFrame(1.0 / 60.0);
    panel = engine->scene().find("Panel")->getComponent<sf::game::CoinTweenPanel>();
    target = engine->scene().find("Target");
  }
  ~World() {
    engine.reset();
    sf::setStore(nullptr);
  }
  // One burst, flown until every coin is free again (1.3 s of frames).
  void burst() {
    panel->ShowCoins({0, -200, 0}, target, 1013, 1, {});
    for (int i = 0; i < 80; ++i) engine->runFrame(1.0 / 60.0);
  }
};

void BM_CoinBurstToRest(benchmark::State& state) {
  World w;
  w.burst();
  const std::size_t objectsAfterFirst = sf::liveObjectCount();
  for (auto _ : state) w.burst();
  state.counters["objects_created_after_first_burst"] = static_cast<double>(sf::liveObjectCount() - objectsAfterFirst);
  state.counters["frames_per_burst"] = 80;
}
BENCHMARK(BM_CoinBurstToRest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
