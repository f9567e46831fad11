/*
 * Tests derive from the fixture, load a scene from JSON text, step the engine by hand and read
 * what happened from a log shared by the whole process. The settings store is installed globally
 * through a raw pointer, so the fixture keeps it alive for longer than the engine.
 */
#pragma once
// Shared fixtures of the engine-core tests: a fresh engine with the core
// component types registered, and a recording component.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"

namespace sf::test {

// Every hook call in order, as "name:hook".
inline std::vector<std::string>& hookLog() {
  // One log serves every test in the process, so it must be emptied between tests.
  static std::vector<std::string> log;
  return log;
}

class Recorder : public Component {
 public:
  std::string label = "r";
  float speed = 0;
  Ref<GameObject> other;
  Ref<Recorder> peer;
  int calls = 0;

  void fields(FieldVisitor& v) override {
    field(v, "label", label);
    field(v, "speed", speed);
    field(v, "other", other);
    field(v, "peer", peer);
  }
  void onCreate() override { hookLog().push_back(label + ":create"); }
  void onFirstFrame() override { hookLog().push_back(label + ":first"); }
  void onFrame() override { hookLog().push_back(label + ":frame"); }
  void onAfterUpdate() override { hookLog().push_back(label + ":after"); }
  void onDestroy() override { hookLog().push_back(label + ":destroy"); }
  void methods(MethodVisitor& m) override {
    m.method("Ping", [this] {
      ++calls;
      hookLog().push_back(label + ":Ping");
    });
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreComponents();
    ComponentTypes::add<Recorder>("Recorder");
    hookLog().clear();
    // The store is in place before the engine is built.
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
  }
  void TearDown() override {
    // Reverse of setup: the engine goes while the store is still installed, then the global
    // pointer is cleared before the store is freed.
    engine_.reset();
    setStore(nullptr);
    store_.reset();
  }
  void load(const std::string& json) { engine_->scene().loadText(json, "test.json"); }
  // Runs n separate frames of dt seconds each: frames(5, 0.1f) is five steps, not one of 0.5.
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  Scene& scene() { return engine_->scene(); }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace sf::test
