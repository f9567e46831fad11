#include "app/session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/resources.h"
#include "app/version.h"
#include "engine/base/input_file.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "engine/core/scene.h"
#include "game/runtime/runtime.h"

namespace sf::cli {

DateTime SessionClock::now() const {
  DateTime base =
      start_ ? start_->plusSeconds(static_cast<std::int64_t>(elapsed() - startElapsed_)) : SystemClock().now();
  return base.plusSeconds(offsetSeconds_);
}

void SessionClock::moveMinutes(double minutes) {
  // More seconds than lie between the first and the last moment a DateTime
  // holds, so a clamped offset still reaches either end from anywhere.
  constexpr double kSpan = 4.0e11;
  const double seconds = std::clamp(static_cast<double>(offsetSeconds_) + minutes * 60.0, -kSpan, kSpan);
  offsetSeconds_ = static_cast<std::int64_t>(seconds);
}

void SessionClock::setNow(DateTime t) {
  start_ = t;
  startElapsed_ = elapsed();
  offsetSeconds_ = 0;
}

Session::Session(const Options& options, SessionKind kind, bool keep)
    : options_(options), clock_(options.now ? options.now : std::optional<DateTime>(SystemClock().now())), kind_(kind) {
  open(keep, nullptr);
}

Session::Session(const Options& options, const RecordingHeader& replayOf)
    : options_(options), clock_(replayOf.start), kind_(replayOf.kind) {
  open(false, &replayOf);
}

void Session::open(bool keep, const RecordingHeader* replayOf) {
  setClock(&clock_);
  random().reseed(options_.seed.value_or(1));
  if (options_.log != Options::LogFormat::None)
    logToken_ = Log::subscribe([this](LogKind k, const std::string& m) { writeLog(k, m); });

  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec) throw SessionError{1, "cannot create the data folder " + options_.dataDir + ": " + ec.message()};
  std::string why;
  // One game per save, held until the session ends (or the process dies).
  folderLock_ = DataFolderLock::take(options_.dataDir, "game", &why);
  if (!folderLock_) throw SessionError{1, why};
  store_ = SettingsStore::open(options_.dataDir + "/" + kSettingsFileName, &why);
  if (!store_) throw SessionError{1, why};
  setStore(store_.get());
  if (replayOf) {
    store_->deleteAll();
    for (const auto& [key, value] : replayOf->store) {
      if (const auto* i = std::get_if<std::int32_t>(&value)) store_->setInt(key, *i);
      else store_->setString(key, std::get<std::string>(value));
    }
    store_->commitFrame();
  }

  engine_ = std::make_unique<Engine>();
  clock_.follow(&engine_->time());
  // Without rendering there is no frame to capture; a front end replaces this.
  engine_->setScreenCapture(&headlessCapture_);
  AppInfo& app = engine_->app();
  app.dataDir = options_.dataDir;
  app.screenWidth = options_.screenWidth;
  app.screenHeight = options_.screenHeight;
  app.developerMode = options_.developer;

  // The recording starts with what the scene's load finds.
  recorder_ = std::make_unique<SessionRecorder>(*engine_, options_.fps);
  if (!options_.record.empty() && !recorder_->addFile(options_.record, &why)) throw SessionError{2, "--record: " + why};
  if (keep) {
    // Among the folder's recent sessions, made room for now that the folder is ours.
    const std::string kept = newKeptSession(options_.dataDir, SystemClock().now(), &why);
    if (kept.empty() || !recorder_->addFile(kept, &why))
      std::fprintf(stderr, "springfling: this session is not kept: %s\n", why.c_str());
  }
  RecordingHeader header;
  header.version = kVersion;
  // The scene's own load reports a file it cannot read; one it can is read
  // once, for the hash and the load. The hash (a byte at a time, about a
  // millisecond for the shipped scene) only when a file takes the recording.
  std::optional<std::string> sceneText = readInputFile(options_.scene, nullptr);
  if (sceneText && recorder_->hasFiles()) header.sceneHash = sceneHash(*sceneText);
  header.sceneName = std::filesystem::path(options_.scene).filename().string();
  header.kind = kind_;
  header.seed = options_.seed.value_or(1);
  header.start = clock_.now();
  header.fps = options_.fps;
  header.screenWidth = options_.screenWidth;
  header.screenHeight = options_.screenHeight;
  header.developer = options_.developer;
  for (auto& [key, value] : store_->all()) header.store.emplace_back(key, std::move(value));
  recorder_->start(header);

  // Picture and sound files the game names are under assets/, or under
  // content/ where the build makes them from the assets (the icons' PNGs).
  setContentFolder(resourceDir() + "/assets");
  addContentFolder(resourceDir() + "/content");
  game::installRuntime(*engine_);
  try {
    engine_->loadScene(options_.scene, std::move(sceneText));
  } catch (const SceneError& e) {
    throw SessionError{2, e.what()};
  }
  // Frames here are exactly 1 / fps long: a low --fps plays every frame in
  // full instead of capping it like a hitch.
  const double frameSteps = 1.0 / static_cast<double>(options_.fps) / engine_->frameTiming().step();
  engine_->frameTiming().setMaxSteps(
      std::max(FrameTiming::kDefaultMaxSteps, static_cast<int>(std::ceil(frameSteps)) + 1));
}

Session::~Session() {
  clock_.follow(nullptr);
  recorder_.reset();
  engine_.reset();
  if (store_) store_->save();
  setStore(nullptr);
  store_.reset();
  if (logToken_) Log::unsubscribe(logToken_);
  setClock(nullptr);
}

void Session::frame() {
  ++frames_;
  if (observer_) observer_->frameStarting();
  engine_->runFrameAt(static_cast<double>(frames_) / static_cast<double>(options_.fps));
  if (observer_) observer_->frameEnded();
}

void Session::frameOf(double seconds) {
  if (observer_) observer_->frameStarting();
  engine_->runFrame(seconds);
  if (observer_) observer_->frameEnded();
}

void Session::frameEndingAt(double seconds) {
  if (observer_) observer_->frameStarting();
  engine_->runFrameAt(seconds);
  if (observer_) observer_->frameEnded();
}

int Session::finishRecording(bool quitHooks) {
  recorder_->finish(quitHooks, *store_);
  if (options_.record.empty() || recorder_->written(options_.record)) return 0;
  std::fprintf(stderr, "springfling: --record: %s was not written whole\n", options_.record.c_str());
  return 1;
}

int Session::quit() {
  engine_->scene().forEachLiveComponent([](Component& c) { c.onAppQuit(); });
  engine_->scene().flushDestroyed();
  return saveOrReport();
}

int Session::saveOrReport() {
  constexpr int kTries = 5;
  constexpr auto kPause = std::chrono::milliseconds(200);
  for (int i = 0; i < kTries; ++i) {
    if (i > 0) std::this_thread::sleep_for(kPause);
    if (store_->save()) return 0;
  }
  const std::string line = fmt::format("springfling: the settings store {} could not be saved ({}); not saved: {}",
                                       store_->path(), store_->lastCommitError(), store_->describePendingWrites());
  std::fprintf(stderr, "%s\n", line.c_str());
  return 1;
}

void Session::writeLog(LogKind kind, const std::string& message) {
  if (options_.log == Options::LogFormat::Text) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
  } else {
    nlohmann::ordered_json j;
    j["frame"] = engine_ ? engine_->time().frameCount : 0;
    j["time"] = engine_ ? engine_->time().unscaledTime : 0.0;
    j["kind"] = logKindName(kind);
    j["message"] = message;
    std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

}  // namespace sf::cli
