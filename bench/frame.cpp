// Cost of one engine frame with a scene of 1,000 objects, 500 components
// with a per-frame hook and 300 running tweens, and the heap allocations a
// steady-state frame makes (goal: none once nothing new is started).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/transform_tweens.h"
#include "engine/core/tween.h"
#include "engine/store/settings_store.h"

#include "count_allocations.h"

namespace {

// A per-frame component doing a little work, like the scenery's spinners.
// (Each frame reads the clock and composes one rotation.)
class Spinner final : public sf::Component {
 public:
  float speed = 30.0f;
  void onFrame() override {
    // Turn about the local up axis by this frame's share, as a windmill does.
    gameObject().setLocalRotation(gameObject().localRotation() *
                                  sf::Quat::axisAngle({0, 1, 0}, speed * sf::time().deltaTime));
  }
};

struct World {
  std::unique_ptr<sf::SettingsStore> store = sf::SettingsStore::inMemory();
  std::unique_ptr<sf::Engine> engine;

  World() {
    sf::setStore(store.get());
    engine = std::make_unique<sf::Engine>();
    sf::Scene& s = engine->scene();
    // 100 roots with 9 children each: 1,000 objects.
    int spinners = 0, tweened = 0;
    for (int r = 0; r < 100; ++r) {
      sf::GameObject& root = s.createObject("Root" + std::to_string(r));
      for (int c = 0; c < 10; ++c) {
        sf::GameObject& g = c == 0 ? root : s.createObject("Child" + std::to_string(c), &root);
        g.setLocalPosition({static_cast<float>(c), static_cast<float>(r), 0});
        if (spinners < 500 && (c % 2 == 0)) {
          g.addComponent<Spinner>();
          ++spinners;
        }
        if (tweened < 300 && c % 3 == 1) {
          sf::tweenScale(g, {1.5f, 1.5f, 1.5f}, 0.5f + 0.01f * static_cast<float>(c))
              .setLoopCount(-1, sf::LoopType::Yoyo);
          ++tweened;
        }
      }
    }
    engine->runFrame(1.0 / 60.0);  // first-frame hooks
  }
  ~World() {
    engine.reset();
    sf::setStore(nullptr);
  }
};

void BM_Frame(benchmark::State& state) {
  World w;
  for (int i = 0; i < 10; ++i) w.engine->runFrame(1.0 / 60.0);
  long long allocs = 0;
  long long frames = 0;
  for (auto _ : state) {
    long long before = sf::bench::allocations();
    w.engine->runFrame(1.0 / 60.0);
    allocs += sf::bench::allocations() - before;
    ++frames;
  }
  state.counters["objects"] = static_cast<double>(w.engine->scene().objectCount());
  state.counters["tweens"] = static_cast<double>(w.engine->tweens().activeCount());
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// A scene reload of 1,000 objects: every object destroyed and built again
// from the file, as after every run.
void BM_Reload(benchmark::State& state) {
  std::string text = R"({"objects": [)";
  for (int r = 0; r < 100; ++r) {
    text += r ? "," : "";
    text += R"({"name": "Root", "children": [)";
    for (int c = 0; c < 9; ++c) text += std::string(c ? "," : "") + R"({"name": "Child", "position": [1, 2, 3]})";
    text += "]}";
  }
  text += "]}";
  World w;
  w.engine->scene().loadText(text, "bench.json");
  for (auto _ : state) {
    w.engine->scene().reload();
    benchmark::DoNotOptimize(w.engine->scene().objectCount());
  }
  state.counters["objects"] = static_cast<double>(w.engine->scene().objectCount());
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
