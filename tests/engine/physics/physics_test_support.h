/*
 * Gives each physics test its own in-memory settings store and engine, and turns collision
 * callbacks into counters and strings that a test can compare. A test calls load() with scene
 * JSON, advances time with steps(), and then looks objects up by path through obj(), body() and
 * recorder(). The event log is shared by the whole process, so SetUp() empties it before each
 * test.
 */
#pragma once
// A fresh engine with the physics installed, and a component that records
// the contact and trigger calls its object receives.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"

namespace sf::test {

// Every event in order, as "receiver:contact:other" or "receiver:trigger:other".
inline std::vector<std::string>& eventLog() {
  // A static local of an inline function is one object for the whole program, so every source file
  // that includes this header writes to the same list.
  static std::vector<std::string> log;
  return log;
}

class ContactRecorder : public Component {
 public:
  int contacts = 0;
  int triggers = 0;
  std::string lastOther;
  void onContact(GameObject& other) override {
    ++contacts;
    lastOther = other.name();
    eventLog().push_back(gameObject().name() + ":contact:" + other.name());
  }
  void onTrigger(Component& otherCollider) override {
    ++triggers;
    lastOther = otherCollider.gameObject().name();
    eventLog().push_back(gameObject().name() + ":trigger:" + otherCollider.gameObject().name());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCoreComponents();
    registerPhysicsComponents();
    ComponentTypes::add<ContactRecorder>("ContactRecorder");
    eventLog().clear();
    store_ = SettingsStore::inMemory();
    // setStore() gets a raw pointer. The engine is therefore built after the store is in place
    // and, in TearDown(), destroyed before the store is taken out and freed.
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    world_ = &installPhysics(*engine_);
  }
  void TearDown() override {
    engine_.reset();
    setStore(nullptr);
    store_.reset();
  }
  void load(const std::string& json) {
    engine_->scene().loadText(json, "test.json");
    // The scene's own fixed step is copied to the clock here, so a test that wants another step
    // length must set it after load().
    engine_->time().fixedDeltaTime = engine_->scene().settings().fixedStep;
  }
  // Frames of exactly one physics step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(engine_->time().fixedDeltaTime);
  }
  Scene& scene() { return engine_->scene(); }
  GameObject& obj(const std::string& path) {
    GameObject* g = scene().findByPath(path);
    EXPECT_NE(g, nullptr) << path;
    return *g;
  }
  RigidBody& body(const std::string& path) {
    RigidBody* rb = obj(path).getComponent<RigidBody>();
    EXPECT_NE(rb, nullptr) << path;
    return *rb;
  }
  ContactRecorder& recorder(const std::string& path) { return *obj(path).getComponent<ContactRecorder>(); }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  PhysicsWorld* world_ = nullptr;
};

// A static ground box 20 x 1 x 20 whose top is at y = 0.
inline const char* kGround =
    R"({"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}, {"type": "ContactRecorder"}]})";

}  // namespace sf::test
