// Scene files: any text is either loaded and played for a few frames, or
// refused with one SceneError line that names the file. No other exception,
// no crash, no undefined behaviour, no leak.

#include <memory>
#include <string>

#include "engine/base/datetime.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "fuzz_support.h"
#include "game/runtime/runtime.h"

namespace {

constexpr const char* kOrigin = "fuzz.json";
constexpr int kFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string scene = sf::fuzz::text(data, size);
  // A fresh start of the game for every input.
  sf::game::resetProcessStateForTests();
  sf::random().reseed(1);
  auto store = sf::SettingsStore::inMemory();
  sf::setStore(store.get());
  sf::ManualClock clock(sf::DateTime::fromFields(2024, 3, 3, 14, 5, 9));
  sf::setClock(&clock);
  {
    auto engine = std::make_unique<sf::Engine>();
    sf::game::installRuntime(*engine);
    bool loaded = false;
    try {
      engine->scene().loadText(scene, kOrigin);
      loaded = true;
    } catch (const sf::SceneError& e) {
      const std::string line = e.what();
      sf::fuzz::checkOneLine(line, "scene error");
      sf::fuzz::check(line.rfind(kOrigin, 0) == 0, "scene error does not name the file: " + line);
    }
    if (loaded) {
      for (int i = 1; i <= kFrames; ++i) engine->runFrameAt(static_cast<double>(i) / 60.0);
    }
  }
  sf::game::resetProcessStateForTests();
  sf::setClock(nullptr);
  sf::setStore(nullptr);
  return 0;
}
