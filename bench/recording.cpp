// What a session's recording costs and what its replay gives: the auto-play
// bot plays whole runs of the shipped main scene with and without recording
// itself, and the recording is played back headless.
//
// BM_BotBatch/0 plays with the recorder taken off the engine (no recording
// at all), /1 with the recorder but no file, /2 writing the recording to a
// file as `--record` does. Counters:
// - cpu_s_per_run: processor seconds of one run (the overhead of recording
//   is /2 against /0);
// - realtime_x, realtime_cpu_x: game seconds per wall second and per
//   processor second (on a busy machine the wall counts other programs);
// - bytes_per_minute: the recording's size per minute of play (/2).
// BM_Replay plays back a recording of the same batch, as `--replay` does
// (a fresh data folder, no log), with the same two speeds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <time.h>
#include <unistd.h>

#include "app/autoplay.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/session.h"
#include "engine/base/datetime.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 5;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Folder {
  fs::path path;
  explicit Folder(const std::string& name) {
    path = fs::temp_directory_path() / (name + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
};

sf::cli::Options botOptions(const fs::path& dataDir) {
  sf::cli::Options o;
  o.headless = true;
  o.dataDir = dataDir.string();
  o.scene = sf::cli::defaultScenePath();
  o.seed = 1;
  o.now = sf::parseIso("2026-01-01 10:00:00");
  o.log = sf::cli::Options::LogFormat::None;
  return o;
}

// Plays the batch; returns the game seconds played.
double playBatch(const sf::cli::Options& o, bool recorder = true) {
  sf::cli::Session s(o, sf::cli::SessionKind::Autoplay);
  if (!recorder) s.engine().setRecorder(nullptr);
  sf::cli::AutoplayBot bot(s, "cheapest", 1);
  for (int i = 1; i <= kRuns; ++i) bot.playRun(i);
  const double seconds = s.engine().time().unscaledTime;
  s.quit();
  s.finishRecording(true);
  return seconds;
}

void BM_BotBatch(benchmark::State& state) {
  const bool record = state.range(0) == 2;
  Folder scratch("sf-bench-record-");
  double cpu = 0.0, wall = 0.0, game = 0.0, bytes = 0.0;
  int batches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(scratch.path / "data");
    sf::cli::Options o = botOptions(scratch.path / "data");
    if (record) o.record = (scratch.path / "batch.sfrec").string();
    state.ResumeTiming();
    const double c0 = cpuSeconds(), w0 = wallSeconds();
    game += playBatch(o, state.range(0) > 0);
    cpu += cpuSeconds() - c0;
    wall += wallSeconds() - w0;
    ++batches;
    if (record) bytes += static_cast<double>(fs::file_size(o.record));
  }
  state.counters["cpu_s_per_run"] = cpu / (batches * kRuns);
  state.counters["realtime_x"] = game / wall;
  state.counters["realtime_cpu_x"] = game / cpu;
  if (record) state.counters["bytes_per_minute"] = bytes / (game / 60.0);
}
BENCHMARK(BM_BotBatch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Replay(benchmark::State& state) {
  Folder scratch("sf-bench-replay-");
  sf::cli::Options o = botOptions(scratch.path / "data");
  o.record = (scratch.path / "batch.sfrec").string();
  const double game = playBatch(o);
  sf::cli::Options replay;
  replay.replay = o.record;
  replay.scene = o.scene;
  replay.log = sf::cli::Options::LogFormat::None;
  double wall = 0.0, cpu = 0.0;
  int replays = 0;
  for (auto _ : state) {
    const double c0 = cpuSeconds(), w0 = wallSeconds();
    if (sf::cli::runReplay(replay) != 0) state.SkipWithError("the replay did not go as the session");
    cpu += cpuSeconds() - c0;
    wall += wallSeconds() - w0;
    ++replays;
  }
  state.counters["game_seconds"] = game;
  state.counters["realtime_x"] = game * replays / wall;
  state.counters["realtime_cpu_x"] = game * replays / cpu;
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Iterations(10);

// The recorder alone, frame after frame, writing to a file: /0 the fixed
// frames of the headless driver and the bot, /1 a window's frames of whole
// microseconds around 16.7 ms. Time per frame.
void BM_RecorderFrame(benchmark::State& state) {
  Folder scratch("sf-bench-recorder-");
  sf::Engine engine;
  sf::cli::SessionRecorder recorder(engine, 60);
  std::string why;
  if (!recorder.addFile((scratch.path / "frames.sfrec").string(), &why)) state.SkipWithError(why.c_str());
  sf::cli::RecordingHeader header;
  header.screenWidth = engine.app().screenWidth;
  header.screenHeight = engine.app().screenHeight;
  recorder.start(header);
  const bool window = state.range(0) == 1;
  std::uint64_t k = 0;
  for (auto _ : state) {
    ++k;
    if (window) recorder.frameStarting(static_cast<double>(16600 + (k * 7919) % 150) / 1e6, false);
    else recorder.frameStarting(static_cast<double>(k) / 60.0, true);
    recorder.frameEnded();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(k));
}
BENCHMARK(BM_RecorderFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
