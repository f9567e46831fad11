// The real game: the shipped main scene (assets/scenes/main.json) played by
// the auto-play bot through whole runs - the upgrade panel, the launch tap,
// the flight with its contacts and road segments, the rest, the result panel,
// the payout and the reload - exactly as `springfling --headless --autoplay N`
// plays them.
//
// Counters (per benchmark, over every frame of every run):
// - frame_p50_us, frame_p99_us, frame_max_us: the time of one frame
//   (Engine::runFrame: physics, hooks, tweens, cameras; no drawing);
// - steady_allocs_per_frame, steady_allocating_frames: heap allocations
//   (malloc, calloc, realloc, aligned forms; counted at the C level, so
//   operator new, Bullet and SQLite are all in) of the frames that neither
//   reload nor clone a template, and how many of them allocate at all;
// - segment_allocs_per_frame: the same for frames that clone a template (a
//   road segment laid ahead, the launch figures);
// - reload_allocs, reload_us: per reload frame (the scene rebuilt for the
//   next run), allocations and time;
// - realtime_x: game seconds played per wall second, bot included (what the
//   headless batch gets).
// BM_MainSceneProps/N adds N inert static props (a box collider each) beside
// the course, out of the pair's reach. The runs play much as without them,
// not exactly: more broadphase entries change the order Bullet finds pairs in.
//
// SF_BENCH_ALLOC_SITES=N prints the N most frequent call stacks of the
// allocations made in steady frames, and in BM_MainSceneReload those of the
// reloads (addresses; feed them to addr2line).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/session.h"
#include "engine/base/datetime.h"
#include "malloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

// A headless session of the given scene, seed 1, a fixed clock, no log, its
// store in dataDir.
sf::cli::Options headlessOptions(const std::string& dataDir, const std::string& scene) {
  sf::cli::Options o;
  o.headless = true;
  o.dataDir = dataDir;
  o.scene = scene;
  o.seed = 1;
  o.now = sf::parseIso("2026-01-01 10:00:00");
  o.log = sf::cli::Options::LogFormat::None;
  return o;
}

// This thread's processor time: on a busy machine the wall clock also counts
// the time other programs had the processor.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameClass {
  std::uint64_t frames = 0;
  std::uint64_t allocs = 0;
  std::uint64_t allocating = 0;
  double seconds = 0.0;
};

class FrameStats final : public sf::cli::FrameObserver {
 public:
  explicit FrameStats(sf::Engine& e, bool recordSites = false) : engine_(e), recordSites_(recordSites) {
    times_.reserve(1 << 20);
  }

  void frameStarting() override {
    if (recordSites_) sf::alloc::recordStacks(true);
    load_ = engine_.scene().loadCount();
    clones_ = engine_.scene().instantiateCount();
    allocs_ = sf::alloc::count();
    start_ = Clock::now();
  }
  void frameEnded() override {
    const auto end = Clock::now();
    if (recordSites_) sf::alloc::recordStacks(false);
    const std::uint64_t allocs = sf::alloc::count() - allocs_;
    const double s = std::chrono::duration<double>(end - start_).count();
    FrameClass& c = engine_.scene().loadCount() != load_            ? reload
                    : engine_.scene().instantiateCount() != clones_ ? segment
                                                                    : steady;
    // Only steady frames' call sites are kept.
    if (recordSites_) sf::alloc::keepRecorded(&c == &steady);
    ++c.frames;
    c.allocs += allocs;
    c.allocating += allocs ? 1 : 0;
    c.seconds += s;
    if (times_.size() < times_.capacity()) times_.push_back(s);
  }

  double percentile(double p) {
    if (times_.empty()) return 0.0;
    std::vector<double> t = times_;
    auto at = t.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(t.size() - 1));
    std::nth_element(t.begin(), at, t.end());
    return *at;
  }
  double max() const { return times_.empty() ? 0.0 : *std::max_element(times_.begin(), times_.end()); }

  FrameClass steady, segment, reload;

 private:
  sf::Engine& engine_;
  bool recordSites_ = false;
  std::vector<double> times_;
  std::uint64_t load_ = 0, clones_ = 0, allocs_ = 0;
  Clock::time_point start_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The main scene with `props` static props beside the course: a box collider
// and a box mesh each, on both sides well away from the roads.
std::string sceneWithProps(int props) {
  std::string text = readFile(sf::cli::defaultScenePath());
  if (props == 0) return text;
  auto doc = nlohmann::ordered_json::parse(text);
  nlohmann::ordered_json root = {{"name", "ExtraProps"}, {"children", nlohmann::ordered_json::array()}};
  for (int i = 0; i < props; ++i) {
    // Pairs of props, one each side, spread evenly along the course.
    const int pair = i / 2;
    const int pairs = props / 2 + 1;
    float x = -50.0f + 4000.0f * static_cast<float>(pair) / static_cast<float>(pairs);
    float z = (i % 2 ? 1.0f : -1.0f) * (60.0f + static_cast<float>(i % 7) * 3.0f);
    root["children"].push_back(
        {{"name", "Prop"},
         {"position", {x, 1.0f, z}},
         {"scale", {2.0f, 2.0f, 2.0f}},
         {"components", {{{"type", "BoxCollider"}}, {{"type", "MeshRenderer"}, {"fields", {{"mesh", "box"}}}}}}});
  }
  doc["objects"].push_back(root);
  return doc.dump();
}

// The settings store's commits wait for the disk (the store syncs every
// commit); on a shared build machine that wait is noise, so the data folder
// goes on a memory file system where there is one (SF_BENCH_DATA_DIR=folder
// picks another).
std::filesystem::path dataRoot() {
  if (const char* d = std::getenv("SF_BENCH_DATA_DIR")) return d;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    static int counter = 0;
    path = dataRoot() / ("sf-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

void botRuns(benchmark::State& state, int props, int runs) {
  TempDir dir;
  std::string scenePath = sf::cli::defaultScenePath();
  if (props > 0) {
    // Beside a link to the shipped models: the scene names its models from
    // the folder above its own.
    const std::filesystem::path assets = std::filesystem::path(scenePath).parent_path().parent_path();
    std::filesystem::create_directories(dir.path / "scenes");
    std::filesystem::create_directory_symlink(std::filesystem::absolute(assets / "models"), dir.path / "models");
    scenePath = (dir.path / "scenes" / "scene.json").string();
    std::ofstream(scenePath) << sceneWithProps(props);
  }
  const char* sitesEnv = std::getenv("SF_BENCH_ALLOC_SITES");
  const int sites = sitesEnv ? std::atoi(sitesEnv) : 0;
  FrameClass steady, segment, reload;
  double wall = 0.0, game = 0.0, p50 = 0.0, p99 = 0.0, maxT = 0.0;
  double distance = 0.0;
  int ended = 0;
  for (auto _ : state) {
    const sf::cli::Options o =
        headlessOptions((dir.path / ("data" + std::to_string(state.iterations()))).string(), scenePath);
    std::filesystem::remove_all(o.dataDir);
    std::unique_ptr<sf::cli::Session> session;
    try {
      session = std::make_unique<sf::cli::Session>(o);
    } catch (const sf::cli::SessionError& e) {
      state.SkipWithError(e.message.c_str());
      return;
    }
    FrameStats stats(session->engine(), sites > 0);
    session->setFrameObserver(&stats);
    sf::cli::AutoplayBot bot(*session, "cheapest", 1);
    const std::uint64_t frames0 = session->framesRun();
    const auto start = Clock::now();
    for (int i = 1; i <= runs; ++i) {
      sf::cli::AutoplayRun r = bot.playRun(i);
      ended += r.ended ? 1 : 0;
      distance += r.distance;
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    game += static_cast<double>(session->framesRun() - frames0) * session->frameTime();
    session->setFrameObserver(nullptr);
    for (auto [into, from] :
         {std::pair{&steady, &stats.steady}, {&segment, &stats.segment}, {&reload, &stats.reload}}) {
      into->frames += from->frames;
      into->allocs += from->allocs;
      into->allocating += from->allocating;
      into->seconds += from->seconds;
    }
    p50 = stats.percentile(0.5);
    p99 = stats.percentile(0.99);
    maxT = std::max(maxT, stats.max());
  }
  if (sites > 0) {
    sf::alloc::recordStacks(false);
    sf::alloc::printRecordedStacks(sites);
  }
  auto perFrame = [](const FrameClass& c) { return c.frames ? static_cast<double>(c.allocs) / c.frames : 0.0; };
  state.counters["runs_ended"] = ended;
  state.counters["distance_m"] = distance;
  state.counters["frames"] = static_cast<double>(steady.frames + segment.frames + reload.frames);
  state.counters["frame_p50_us"] = p50 * 1e6;
  state.counters["frame_p99_us"] = p99 * 1e6;
  state.counters["frame_max_us"] = maxT * 1e6;
  state.counters["steady_allocs_per_frame"] = perFrame(steady);
  state.counters["steady_allocating_frames"] = static_cast<double>(steady.allocating);
  state.counters["segment_frames"] = static_cast<double>(segment.frames);
  state.counters["segment_allocs_per_frame"] = perFrame(segment);
  state.counters["reloads"] = static_cast<double>(reload.frames);
  state.counters["reload_allocs"] = perFrame(reload);
  state.counters["reload_us"] = reload.frames ? reload.seconds / static_cast<double>(reload.frames) * 1e6 : 0.0;
  state.counters["realtime_x"] = wall > 0 ? game / wall : 0.0;
}

// Ten runs of the shipped game (about six minutes of game time).
void BM_MainSceneBotRuns(benchmark::State& state) { botRuns(state, 0, 10); }
BENCHMARK(BM_MainSceneBotRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

// The headless batch `--autoplay 50`, and beside it the idle game: the same
// session left on the upgrade panel for ten minutes of game time.
void BM_Autoplay50(benchmark::State& state) { botRuns(state, 0, 50); }
BENCHMARK(BM_Autoplay50)->Unit(benchmark::kMillisecond)->Iterations(1);

// One reload of the main scene on its own: the scene as the payout leaves
// it, destroyed and built again (Scene::reload), and the frame that follows
// (the first-frame hooks). Counters: reload_us and reload_allocs for the
// reload itself, next_frame_us for the frame after it.
void BM_MainSceneReload(benchmark::State& state) {
  TempDir dir;
  sf::cli::Session session(headlessOptions((dir.path / "data").string(), sf::cli::defaultScenePath()));
  for (int i = 0; i < 120; ++i) session.frame();
  sf::Engine& e = session.engine();
  double reload = 0.0, next = 0.0, reloadCpu = 0.0;
  std::uint64_t allocs = 0;
  const char* sitesEnv = std::getenv("SF_BENCH_ALLOC_SITES");
  const int sites = sitesEnv ? std::atoi(sitesEnv) : 0;
  for (auto _ : state) {
    if (sites > 0) sf::alloc::recordStacks(true);
    const std::uint64_t a0 = sf::alloc::count();
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    e.scene().reload();
    const auto t1 = Clock::now();
    reloadCpu += cpuSeconds() - c0;
    allocs += sf::alloc::count() - a0;
    if (sites > 0) {
      sf::alloc::recordStacks(false);
      sf::alloc::keepRecorded(true);
    }
    session.frame();
    const auto t2 = Clock::now();
    reload += std::chrono::duration<double>(t1 - t0).count();
    next += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    for (int i = 0; i < 30; ++i) session.frame();
    state.ResumeTiming();
  }
  if (sites > 0) sf::alloc::printRecordedStacks(sites);
  const double n = static_cast<double>(state.iterations());
  state.counters["reload_us"] = reload / n * 1e6;
  state.counters["reload_cpu_us"] = reloadCpu / n * 1e6;
  state.counters["reload_allocs"] = static_cast<double>(allocs) / n;
  state.counters["next_frame_us"] = next / n * 1e6;
}
BENCHMARK(BM_MainSceneReload)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_IdleTenMinutes(benchmark::State& state) {
  TempDir dir;
  FrameClass steady;
  double wall = 0.0, game = 0.0, p50 = 0.0, p99 = 0.0;
  for (auto _ : state) {
    const sf::cli::Options o = headlessOptions((dir.path / "data").string(), sf::cli::defaultScenePath());
    auto session = std::make_unique<sf::cli::Session>(o);
    FrameStats stats(session->engine());
    session->setFrameObserver(&stats);
    const auto start = Clock::now();
    for (int i = 0; i < 600 * o.fps; ++i) session->frame();
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    game += 600.0;
    session->setFrameObserver(nullptr);
    steady = stats.steady;
    p50 = stats.percentile(0.5);
    p99 = stats.percentile(0.99);
  }
  state.counters["frame_p50_us"] = p50 * 1e6;
  state.counters["frame_p99_us"] = p99 * 1e6;
  state.counters["steady_allocs_per_frame"] = steady.frames ? static_cast<double>(steady.allocs) / steady.frames : 0.0;
  state.counters["steady_allocating_frames"] = static_cast<double>(steady.allocating);
  state.counters["realtime_x"] = wall > 0 ? game / wall : 0.0;
}
BENCHMARK(BM_IdleTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

// Three runs with 0, 500 and 2000 extra static props.
void BM_MainSceneProps(benchmark::State& state) { botRuns(state, static_cast<int>(state.range(0)), 3); }
BENCHMARK(BM_MainSceneProps)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
