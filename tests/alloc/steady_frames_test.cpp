// The shipped main scene in the menu, in flight and through whole runs: once
// the scene has loaded, a frame allocates nothing (malloc, calloc, realloc
// and the aligned forms are counted, whoever calls them), the frames that
// clone a template (a road segment laid ahead, an effect) included. The
// frames that load the scene again for the next run are left out and held
// apart to less than one allocation per two objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/session.h"
#include "engine/base/block_pool.h"
#include "engine/base/datetime.h"
#include "engine/base/log.h"
#include "engine/core/ui.h"
#include "game/feedback/vibrator_manager.h"
#include "game/runtime/runtime.h"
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

// A fresh data folder of this process under the temporary folder, removed
// when done.
struct DataFolder {
  std::filesystem::path path;
  explicit DataFolder(const char* stem)
      : path(std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
  }
  ~DataFolder() { std::filesystem::remove_all(path); }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
};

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
  // The session records itself, as a window does: writing the recording
  // allocates nothing either.
  o.record = (dir / "session.sfrec").string();
  return o;
}

TEST(SteadyFrames, MainSceneMenuAndFlightAllocateNothing) {
  const DataFolder dir("sf-steady-");
  {
    sf::cli::Session s(mainSceneOptions(dir.path));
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
}

// A reload rebuilds the scene from the kept prototype: the objects and
// components it makes take the blocks the destroyed ones gave back, so a
// reload allocates far less than once per object (reading the scene file
// again allocated about once per object of it, building each copy about
// three times per object).
TEST(SteadyFrames, MainSceneReloadAllocatesLessThanOncePerObject) {
  if (!SF_SCENE_MEMORY_FROM_POOLS) GTEST_SKIP() << "the sanitizer build keeps scene objects on the heap";
  const DataFolder dir("sf-reload-");
  {
    sf::cli::Session s(mainSceneOptions(dir.path));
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
}

// Watches the frames a session plays and notes each one that allocated,
// leaving out the frames that load the scene (a reload builds the next run's
// scene); frames that clone a template (a road segment laid ahead, an
// effect, the launch figures, coins) are counted like any other. Its own
// list has its room beforehand. SF_ALLOC_SITES=N prints the N most frequent
// call stacks of the counted frames' allocations (addresses; addr2line names
// them).
class PlayWatch final : public sf::cli::FrameObserver {
 public:
  explicit PlayWatch(sf::Engine& e) : engine_(e) {
    allocating_.reserve(4096);
    if (const char* n = std::getenv("SF_ALLOC_SITES")) sites_ = std::atoi(n);
  }
  ~PlayWatch() override {
    if (sites_ > 0) sf::alloc::printRecordedStacks(sites_);
  }
  PlayWatch(const PlayWatch&) = delete;
  PlayWatch& operator=(const PlayWatch&) = delete;

  void frameStarting() override {
    if (sites_ > 0) sf::alloc::recordStacks(true);
    loads_ = engine_.scene().loadCount();
    clones_ = engine_.scene().instantiateCount();
    allocs_ = sf::alloc::count();
  }
  void frameEnded() override {
    const std::uint64_t made = sf::alloc::count() - allocs_;
    const bool counted = engine_.scene().loadCount() == loads_;
    if (sites_ > 0) {
      sf::alloc::recordStacks(false);
      sf::alloc::keepRecorded(counted);
    }
    if (!counted) return;
    ++frames;
    cloning += engine_.scene().instantiateCount() != clones_ ? 1 : 0;
    if (made && allocating_.size() < allocating_.capacity()) allocating_.push_back({engine_.time().frameCount, made});
  }

  std::string report() const {
    std::string out;
    for (const auto& [frame, made] : allocating_)
      out += "frame " + std::to_string(frame) + ": " + std::to_string(made) + " allocations\n";
    return out;
  }
  bool clean() const { return allocating_.empty(); }

  std::uint64_t frames = 0;   // counted: every frame but the loads
  std::uint64_t cloning = 0;  // of them, those that cloned a template

 private:
  sf::Engine& engine_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> allocating_;
  std::uint64_t loads_ = 0, clones_ = 0, allocs_ = 0;
  int sites_ = 0;
};

// Whole runs as a player plays them, vibration on: the offline reward panel
// and its coins, the upgrade panel and its purchases, the launch tap, the
// flight with its bounces (a haptic and a log line each), road pads and
// props, the rest or the death, the result panel, the payout with its
// analytics line and coin count, and the reload. Every frame but those that
// load the scene allocates nothing, those that lay a segment included.
// The player comes back two hours after a first run (a new process, as far
// as the game's process-wide state goes); settings the first run never wrote
// get their first write in the counted frames, which start at the session's
// first.
// Under the sanitizer the scene's objects and Bullet's records come from the
// heap, not from pools sized at load, so there is nothing to count.
TEST(SteadyFrames, BotRunsWithVibrationAllocateNothingBetweenLoads) {
  if (!SF_SCENE_MEMORY_FROM_POOLS) GTEST_SKIP() << "the sanitizer build keeps scene objects on the heap";
  const DataFolder dir("sf-bot-steady-");
  // Both sessions start as a new process would (the tests before this one
  // in the program have played).
  sf::game::resetProcessStateForTests();
  {
    sf::cli::Session first(mainSceneOptions(dir.path));
    sf::cli::AutoplayBot(first, "cheapest", 1).playRun(1);
    ASSERT_EQ(first.quit(), 0);
  }
  sf::game::resetProcessStateForTests();
  {
    sf::cli::Options o = mainSceneOptions(dir.path);
    o.now = sf::parseIso("2026-01-01 12:00:00");
    sf::cli::Session s(o);
    // Vibration is on in a fresh game.
    ASSERT_TRUE(sf::game::VibratorManager::VibratorEnabled());
    // Haptics tell the log.
    int haptics = 0;
    const sf::Log::Token token = sf::Log::subscribe([&haptics](sf::LogKind, const std::string& line) {
      if (line.starts_with("[VibratorManager]:Trigger")) ++haptics;
    });

    // From the session's first frame on: the first-frame hooks (the offline
    // reward's reckoning, the first save of the clock, the store's first
    // commit) and the scene's first physics step are counted too.
    PlayWatch watch(s.engine());
    s.setFrameObserver(&watch);
    sf::cli::AutoplayBot bot(s, "cheapest", 2);
    int ended = 0, purchases = 0;
    std::int64_t money = 0, claimed = 0;
    for (int run = 1; run <= 3; ++run) {
      const sf::cli::AutoplayRun r = bot.playRun(run);
      ended += r.ended ? 1 : 0;
      purchases += r.purchases;
      money += r.money;
      claimed += r.claimed;
    }
    s.setFrameObserver(nullptr);
    sf::Log::unsubscribe(token);

    // The runs did what the test is about.
    EXPECT_EQ(ended, 3);
    EXPECT_GT(money, 0);
    EXPECT_GT(claimed, 0);
    EXPECT_GT(purchases, 0);
    EXPECT_GT(haptics, 6);
    EXPECT_GT(watch.frames, 3000u);
    EXPECT_GT(watch.cloning, 3u);
    EXPECT_TRUE(watch.clean()) << "frames that allocated:\n" << watch.report();
  }
}

// A whole batch of the bot's runs, as `--autoplay 50` plays it, from the
// first run's upgrade panel to the last run's payout: bounces, breaks, rests
// and deaths, road segments and effects cloned from their templates, the
// road changes, the panels and the payouts all take what the loads made room
// for. Only the frames that load the scene allocate.
TEST(SteadyFrames, BotBatchAllocatesNothingBetweenLoads) {
  if (!SF_SCENE_MEMORY_FROM_POOLS) GTEST_SKIP() << "the sanitizer build keeps scene objects on the heap";
  const DataFolder dir("sf-bot-batch-");
  sf::game::resetProcessStateForTests();
  {
    sf::cli::Session s(mainSceneOptions(dir.path));
    sf::Scene& scene = s.engine().scene();
    PlayWatch watch(s.engine());
    s.setFrameObserver(&watch);
    sf::cli::AutoplayBot bot(s, "cheapest", 1);
    int ended = 0;
    double farthest = 0.0;
    constexpr int kRuns = 50;
    for (int run = 1; run <= kRuns; ++run) {
      const sf::cli::AutoplayRun r = bot.playRun(run);
      ended += r.ended ? 1 : 0;
      farthest = std::max(farthest, r.distance);
    }
    s.setFrameObserver(nullptr);

    EXPECT_EQ(ended, kRuns);
    // Each run reloads the scene, lays segments ahead and meets the road's
    // change at 1000 m (its white-out and the new road's templates).
    EXPECT_GE(scene.loadCount(), static_cast<std::uint64_t>(kRuns));
    EXPECT_GT(farthest, 1000.0);
    EXPECT_GT(watch.cloning, static_cast<std::uint64_t>(5 * kRuns));
    EXPECT_GT(watch.frames, 50000u);
    EXPECT_TRUE(watch.clean()) << "frames that allocated:\n" << watch.report();
  }
}

}  // namespace
