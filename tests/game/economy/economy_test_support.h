/*
 * Gives each test a whole game in one process: SetUp resets the process-wide state, installs a
 * store, a clock and an analytics recorder, hooks the log and builds an engine on top, and
 * TearDown takes it apart with the engine first. Tests load a scene from JSON text, step it frame
 * by frame and look at objects by name. Engine time moves only through runFrame, and the manual
 * clock is not advanced by any helper here.
 */
#pragma once
// A running game for the economy, offline, effects and feedback tests: an
// in-memory store, an engine with every component type, a fixed clock, the
// log recorded, the process-wide switches reset.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/datetime.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"
#include "game/runtime/runtime.h"
#include "game/economy/analytics_client.h"
#include "game/feedback/android_taptic.h"
#include "game/feedback/audio_manager.h"
#include "game/feedback/sound_players.h"
#include "game/feedback/vibrator_manager.h"
#include "game/economy/standby_rewards.h"
#include "game/offline/standby_timer.h"
#include "shop_scene.h"

namespace sf::game::test {

struct RecordedEvent {
  GAProgressionStatus status;
  std::string progression01;
  std::string progression02;
  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

// Keeps what the game reports, in call order. It belongs to the fixture, so counts and events add
// up over scene reloads and engine restarts within one test.
class RecordingAnalytics final : public AnalyticsClient {
 public:
  int initialized = 0;
  std::vector<RecordedEvent> events;
  void Initialize() override { ++initialized; }
  void AddProgressionEvent(GAProgressionStatus status, std::string_view a, std::string_view b) override {
    // Copied into strings, because a view need not outlive the call.
    events.push_back({status, std::string(a), std::string(b)});
  }
};

inline void resetProcessState() { resetProcessStateForTests(); }

class GameFixture : public ::testing::Test {
 protected:
  // Everything the game reaches through process-wide setters is in place before the engine is
  // built. The fixed seed makes random choices repeat from run to run.
  void SetUp() override {
    resetProcessState();
    random().reseed(7);
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    clock_ = std::make_unique<ManualClock>(DateTime::fromFields(2024, 3, 3, 14, 5, 9));
    setClock(clock_.get());
    setAnalytics(&analytics_);
    logToken_ = Log::subscribe([this](LogKind, const std::string& line) { logLines.push_back(line); });
    startEngine();
  }
  // The engine goes first, while the store, clock and analytics it may use are still set. The
  // setters are cleared before the store is freed, so no process-wide pointer is left to a dead
  // object.
  void TearDown() override {
    engine_.reset();
    Log::unsubscribe(logToken_);
    setAnalytics(nullptr);
    setClock(nullptr);
    setStore(nullptr);
    store_.reset();
    resetProcessState();
  }

  // startEngine: a new engine on the same store, the process-wide state kept.
  // restartProcess: a new start of the game, the process-wide state reset too.
  void startEngine() {
    // The old engine is destroyed before the new one is made, so two never exist at once.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    installRuntime(*engine_);
  }
  // The store, the recorded analytics and the log lines are kept, as the settings are when a
  // player starts the game again.
  void restartProcess() {
    engine_.reset();
    resetProcessState();
    startEngine();
  }

  void load(const std::string& json) { engine_->scene().loadText(json, "fixture.json"); }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  // Runs frames until `seconds` of unscaled time have passed since now.
  void seconds(double s, float dt = 1.0f / 60.0f) {
    // The 1e-9 absorbs rounding in the summed frame times, which could otherwise cost an extra
    // frame; 0.6 s is 36 frames. dt has to be above 0 or the loop does not end.
    const double end = engine_->time().unscaledTime + s;
    while (engine_->time().unscaledTime + 1e-9 < end) engine_->runFrame(dt);
  }
  // Queues the click as input does and runs one frame to deliver it, so a click on a locked button
  // also takes a frame. A failed ASSERT leaves only this helper; the test itself goes on.
  void click(const std::string& name) {
    GameObject* g = scene().find(name);
    ASSERT_NE(g, nullptr) << name;
    Button* b = g->getComponent<Button>();
    ASSERT_NE(b, nullptr) << name;
    engine_->queueClick(Ref<Component>(b));
    frames(1);
  }
  Scene& scene() { return engine_->scene(); }
  // Throws because ASSERT cannot be used in a function that returns a value; the exception fails
  // the test.
  GameObject& object(const std::string& name) {
    GameObject* g = scene().find(name);
    if (!g) throw std::runtime_error("no object " + name);
    return *g;
  }
  template <class T>
  T& component(const std::string& name) {
    T* c = object(name).getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + name);
    return *c;
  }
  std::string text(const std::string& name) { return component<Text>(name).text; }
  bool interactable(const std::string& name) { return component<Button>(name).interactable; }
  int countLines(const std::string& line) const {
    int n = 0;
    for (const std::string& l : logLines) n += l == line ? 1 : 0;
    return n;
  }
  // rfind from position 0 can match only at the start of the line, so text further in does not
  // count.
  int countPrefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : logLines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // Owned here; the process-wide setters are given bare pointers to the store and the clock.
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<Engine> engine_;
  RecordingAnalytics analytics_;
  std::vector<std::string> logLines;
  Log::Token logToken_ = 0;
};

}  // namespace sf::game::test
