// Cost of the tween manager's per-frame pass with 300 tweens running, and the
// heap allocations that pass makes (expected: none once running).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/tween.h"

#include "count_allocations.h"

namespace {

constexpr int kTweens = 300;

struct Values {
  std::vector<float> floats = std::vector<float>(kTweens, 0.0f);
  std::vector<sf::Vec3> vectors = std::vector<sf::Vec3>(kTweens);
  std::vector<sf::Quat> rotations = std::vector<sf::Quat>(kTweens);
  long long updates = 0;
};

// A mix like a busy flight: floats with update callbacks, scales, rotations,
// some of them yoyo loops; all endless so that the count stays at 300.
void startTweens(sf::TweenManager& mgr, Values& v) {
  for (int i = 0; i < kTweens; ++i) {
    float duration = 0.2f + 0.01f * static_cast<float>(i % 50);
    switch (i % 3) {
      case 0:
        mgr.to([&v, i] { return v.floats[i]; }, [&v, i](float x) { v.floats[i] = x; }, 1.0f, duration)
            .setLoopCount(-1, sf::LoopType::Yoyo)
            .onUpdate([&v] { ++v.updates; });
        break;
      case 1:
        mgr.to([&v, i] { return v.vectors[i]; }, [&v, i](sf::Vec3 x) { v.vectors[i] = x; }, sf::Vec3{1.2f, 1.2f, 1.2f},
               duration)
            .setLoopCount(-1)
            .setTarget(static_cast<sf::TweenTarget>(i) + 1);
        break;
      default:
        mgr.rotateTo([&v, i] { return v.rotations[i]; }, [&v, i](sf::Quat q) { v.rotations[i] = q; },
                     sf::Vec3{0, 0, -140}, duration)
            .setEasing(sf::Ease::Linear)
            .setLoopCount(-1, sf::LoopType::Yoyo)
            .setTarget(static_cast<sf::TweenTarget>(i) + 1);
        break;
    }
  }
}

void BM_Update300Tweens(benchmark::State& state) {
  sf::TweenManager mgr;
  Values v;
  startTweens(mgr, v);
  // Warm up: the first updates arm the new tweens and size the free list.
  for (int i = 0; i < 10; ++i) mgr.update(1.0f / 60.0f, 1.0f / 60.0f);

  long long before = sf::bench::allocations();
  for (auto _ : state) {
    mgr.update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(v.floats.data());
  }
  long long allocations = sf::bench::allocations() - before;
  state.counters["tweens"] = static_cast<double>(mgr.activeCount());
  state.counters["allocs/update"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Update300Tweens);

// Chained short tweens: every completion starts the next one, so tweens are
// created and finished all the time (creation may allocate for callbacks).
void BM_Update300ChainedTweens(benchmark::State& state) {
  sf::TweenManager mgr;
  std::vector<float> values(kTweens, 0.0f);
  std::vector<std::function<void()>> starts(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    starts[i] = [&mgr, &values, &starts, i] {
      mgr.to([&values, i] { return values[i]; }, [&values, i](float x) { values[i] = x; },
             values[i] > 0.5f ? 0.0f : 1.0f, 0.1f + 0.001f * static_cast<float>(i))
          .onComplete(starts[i]);
    };
    starts[i]();
  }
  long long before = sf::bench::allocations();
  for (auto _ : state) {
    mgr.update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
  }
  long long allocations = sf::bench::allocations() - before;
  state.counters["tweens"] = static_cast<double>(mgr.activeCount());
  state.counters["allocs/update"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Update300ChainedTweens);

}  // namespace

BENCHMARK_MAIN();
