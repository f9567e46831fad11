// The shipped main scene in the menu and in flight: once the scene has
// settled, a frame allocates nothing (malloc, calloc, realloc and the aligned
// forms are counted, whoever calls them). Frames that lay a road segment
// (clone a template) may allocate; they are left out and counted apart.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/options.h"
#include "app/session.h"
#include "engine/base/block_pool.h"
#include "engine/base/datetime.h"
#include "engine/core/ui.h"
#include "malloc_counter.h"

namespace {

struct Steady {
  int frames = 0;
  int skipped = 0;                      // frames that cloned a template
  std::vector<std::string> allocating;  // "frame N: K allocations"
};

// Runs `frames` frames and notes every steady one that allocated.
Steady runCounting(sf::cli::Session& s, int frames) {
  Steady out;
  out.allocating.reserve(static_cast<std::size_t>(frames));
  sf::Scene& scene = s.engine().scene();
  for (int i = 0; i < frames; ++i) {
    const std::uint64_t clones = scene.instantiateCount(), loads = scene.loadCount();
    const std::uint64_t before = sf::alloc::count();
    s.frame();
    const std::uint64_t made = sf::alloc::count() - before;
    if (scene.instantiateCount() != clones || scene.loadCount() != loads) {
      ++out.skipped;
      continue;
    }
    ++out.frames;
    if (made)
      out.allocating.push_back("frame " + std::to_string(s.engine().time().frameCount) + ": " + std::to_string(made) +
                               " allocations");
  }
  return out;
}

void click(sf::cli::Session& s, const char* name) {
  sf::Engine& e = s.engine();
  e.queueInput([&e, name] {
    sf::GameObject* g = e.scene().find(name);
    if (auto* b = g ? g->getComponent<sf::Button>() : nullptr) b->click();
  });
  s.frame();
}

void tap(sf::cli::Session& s) {
  sf::Engine& e = s.engine();
  sf::Vec2 at{static_cast<float>(e.app().screenWidth) / 2, static_cast<float>(e.app().screenHeight) / 2};
  e.queueInput([&e, at] {
    e.input().pressPointer(at);
    e.input().releasePointer(at);
  });
  s.frame();
}

std::string list(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& x : v) out += x + "\n";
  return out;
}

// The shipped main scene, headless, seed 1, a fixed clock, no log; its store
// in dir.
sf::cli::Options mainSceneOptions(const std::filesystem::path& dir) {
  sf::cli::Options o;
  o.headless = true;
  o.dataDir = dir.string();
  o.scene = sf::cli::defaultScenePath();
  o.seed = 1;
  o.now = sf::parseIso("2026-01-01 10:00:00");
  o.log = sf::cli::Options::LogFormat::None;
  return o;
}

TEST(SteadyFrames, MainSceneMenuAndFlightAllocateNothing) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sf-steady-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    sf::cli::Session s(mainSceneOptions(dir));
    // The scene settles: first-frame hooks, the upgrade panel pops in.
    for (int i = 0; i < 120; ++i) s.frame();

    // Menu: five seconds on the upgrade panel.
    Steady menu = runCounting(s, 300);
    EXPECT_EQ(menu.frames, 300);
    EXPECT_TRUE(menu.allocating.empty()) << "menu frames that allocated:\n" << list(menu.allocating);

    // The launch: the panel closes, the meter swings, a tap, the wind-up and
    // the rise; then five seconds of flight with its bounces and road pads.
    click(s, "UpgradeCloseButton");
    for (int i = 0; i < 60; ++i) s.frame();
    tap(s);
    for (int i = 0; i < 360; ++i) s.frame();
    Steady flight = runCounting(s, 300);
    EXPECT_GT(flight.frames, 250);
    EXPECT_TRUE(flight.allocating.empty()) << "flight frames that allocated:\n" << list(flight.allocating);
  }
  std::filesystem::remove_all(dir);
}

// A reload rebuilds the scene from the kept prototype: the objects and
// components it makes take the blocks the destroyed ones gave back, so a
// reload allocates far less than once per object (reading the scene file
// again allocated about once per object of it, building each copy about
// three times per object).
TEST(SteadyFrames, MainSceneReloadAllocatesLessThanOncePerObject) {
  if (!SF_SCENE_MEMORY_FROM_POOLS) GTEST_SKIP() << "the sanitizer build keeps scene objects on the heap";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sf-reload-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    sf::cli::Session s(mainSceneOptions(dir));
    for (int i = 0; i < 120; ++i) s.frame();
    sf::Scene& scene = s.engine().scene();
    for (int reload = 0; reload < 3; ++reload) {
      const std::size_t before = scene.objectCount();
      const std::uint64_t allocs = sf::alloc::count();
      scene.reload();
      const std::uint64_t made = sf::alloc::count() - allocs;
      // The scene (its prototype and templates included) holds hundreds of objects.
      EXPECT_GT(before, 400u);
      EXPECT_LT(made, before / 2) << "reload " << reload << " of a scene of " << before << " objects";
      for (int i = 0; i < 30; ++i) s.frame();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
