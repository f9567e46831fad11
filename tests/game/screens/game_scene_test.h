#pragma once
// Fixture of the screens, scenery and developer-tool tests: an engine with
// the whole game runtime, a settings store in memory, a scene from JSON text
// and a record of every log line.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "game/runtime/runtime.h"

namespace sf::game::test {

class GameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    installRuntime(*engine_);
    logToken_ = Log::subscribe([this](LogKind, const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    Log::unsubscribe(logToken_);
    engine_.reset();
    setStore(nullptr);
    store_.reset();
  }

  void load(const std::string& json) { engine_->scene().loadText(json, "fixture.json"); }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  // Runs frames until the scaled time has reached `t` seconds.
  void runUntil(double t, float dt = 1.0f / 60.0f) {
    while (engine_->time().time < t) engine_->runFrame(dt);
  }
  double now() const { return engine_->time().time; }
  void press() { engine_->input().pressPointer({10, 10}); }

  GameObject& object(std::string_view path) {
    GameObject* g = engine_->scene().findByPath(path);
    if (!g) throw std::runtime_error("no object " + std::string(path));
    return *g;
  }
  template <class T>
  T& component(std::string_view path) {
    T* c = object(path).getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + std::string(path));
    return *c;
  }
  int countLines(const std::string& line) const {
    int n = 0;
    for (auto& l : lines_) n += l == line;
    return n;
  }
  int countLinesStartingWith(const std::string& prefix) const {
    int n = 0;
    for (auto& l : lines_) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  std::vector<std::string> lines_;
  Log::Token logToken_ = 0;
};

}  // namespace sf::game::test
