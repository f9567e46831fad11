// Cost of the settings store: a frame's commit of three keys (a purchase
// writes price, level and money), a read from the cache, and date-time and
// float text work done in log lines.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/datetime.h"
#include "engine/base/float_text.h"
#include "engine/store/settings_store.h"

namespace {

std::string scratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sf-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void BM_CommitThreeKeys(benchmark::State& state) {
  const std::string dir = scratchFolder();
  {
    auto store = sf::SettingsStore::open(dir + "/settings.db");
    if (!store) std::abort();
    int level = 0;
    for (auto _ : state) {
      ++level;
      store->setInt("SpringPenLevel", level);
      store->setInt("SpringPenMoney", 100 + 280 * level);
      store->setInt("TotalMoney", 1000000 - level);
      benchmark::DoNotOptimize(store->commitFrame());
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CommitThreeKeys)->Unit(benchmark::kMicrosecond);

void BM_CachedRead(benchmark::State& state) {
  auto store = sf::SettingsStore::inMemory();
  for (int i = 0; i < 12; ++i) store->setInt("Key" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Key7", 1));
}
BENCHMARK(BM_CachedRead);

void BM_StampFormatAndParse(benchmark::State& state) {
  const sf::DateTime t = sf::DateTime::fromFields(2024, 3, 3, 14, 5, 9);
  for (auto _ : state) benchmark::DoNotOptimize(sf::parseMdy(sf::formatMdy(t)));
}
BENCHMARK(BM_StampFormatAndParse);

void BM_FloatText(benchmark::State& state) {
  float v = 123.456f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sf::floatText(v));
    v += 0.25f;
  }
}
BENCHMARK(BM_FloatText);

}  // namespace

BENCHMARK_MAIN();
