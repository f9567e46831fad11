/*
 * Gives each run test its own engine, an in-memory settings store and a scene it can drive by
 * hand. SetUp prepares the store, the random numbers, the engine and the log capture. The test
 * then calls load(), which fills pc_ and data_, and the accessors for the controller, its body and
 * the character go through pc_. After that frames() and advance() move the clock, enter() hands a
 * prop's trigger collider straight to the controller's handler, and the lookups by id, path or
 * name read the outcome. TearDown takes everything down in reverse order.
 */
#pragma once
// A small flight scene for the run tests: the character (with its pen, the two
// rag-doll rigs and the man's root), a ground and a sea surface, one prop of
// each kind, laid road segments, the cameras, the combo display, the result
// panel and the distance bar. The character floats without gravity until a
// test launches it, so that nothing touches anything unless a test says so;
// contacts and triggers are delivered by calling the handlers.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/transform_tweens.h"
#include "engine/core/tween.h"
#include "engine/core/ui.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "game/runtime/runtime.h"
#include "game/economy/character_data.h"
#include "game/run/break.h"
#include "game/run/player_controller.h"
#include "game/run/progress_bar.h"

namespace sf::game::test {

// Fields refer to other entries by "@" and an id, and an id may belong to an object, a component
// or a template. Tests rely on child order as well as names: ReboundProp has only two children
// while StrikeProp and SoftProp have a third, Road0 comes before Road1, and Whole is child 0 of
// BreakProp. Level1 and Level2 hold one road template each and Level3 holds two, so only Level3
// gives a real draw. Road0's yaw of 10 degrees is there to be found again on segments laid from
// it.
inline const char* kRunScene = R"({
  "name": "run-fixture",
  "materials": [
    {"name": "sky", "floats": {"_Exposure": 1.0, "_Rotation": 0.0}},
    {"name": "sky1"}, {"name": "sky2"}, {"name": "sky3"},
    {"name": "white", "color": [1, 1, 1, 0]}
  ],
  "settings": {"skybox": "@sky"},
  "templates": [
    {"name": "Particle", "id": "particle"},
    {"name": "GroundParticle", "id": "groundParticle"},
    {"name": "Spray", "id": "spray"},
    {"name": "WhiteBG", "id": "whiteBG", "children": [
      {"name": "Left", "components": [{"type": "MeshRenderer", "fields": {"material": "@white"}}]},
      {"name": "Right", "components": [{"type": "MeshRenderer", "fields": {"material": "@white"}}]}
    ]},
    {"name": "RoadSets", "id": "roadSets", "children": [
      {"name": "Level1", "id": "level1", "children": [{"name": "Road1", "children": [{"name": "Trigger", "tag": "RoadTrigger", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}]},
      {"name": "Level2", "id": "level2", "children": [{"name": "Road2", "children": [{"name": "Trigger", "tag": "RoadTrigger", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}]},
      {"name": "Level3", "id": "level3", "children": [{"name": "Road3a", "children": [{"name": "Trigger", "tag": "RoadTrigger", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}, {"name": "Road3b", "children": [{"name": "Trigger", "tag": "RoadTrigger", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}]}
    ]}
  ],
  "objects": [
    {"name": "World", "id": "world", "children": [
      {"name": "Player", "id": "player", "tag": "Player", "position": [10, 5, 0],
       "components": [
         {"type": "RigidBody"},
         {"type": "CapsuleCollider"},
         {"type": "PlayerController", "id": "pc", "fields": {
           "flyRatio": 2, "firstFlyForce": [100, 200, 0], "firstRiseTime": 3,
           "diveForce": -500, "groundReboundForece": 500,
           "firstFlyCam": "@firstFlyCam", "followCam": "@followCam",
           "camFollowPoint": "@camFollowPoint", "camHeight": 8,
           "fakeBackground": "@fakeBackground",
           "skyboxMat": ["@sky1", "@sky2", "@sky3"],
           "starSprite": "@stars",
           "particle": "@particle", "groundParticle": "@groundParticle",
           "resultPanel": "@resultPanel", "resultMoneyText": "@resultMoneyText",
           "runwayAsset": "@level1", "runwayParent": "@runwayParent",
           "combo": "@combo", "progressBar": "@bar", "whiteBG": "@whiteBG",
           "firstFlySmoke": "@smoke", "lineRender": "@line",
           "womanPuppet": "@woman", "manPuppet": "@man", "manRoot": "@manRoot",
           "spray": "@spray", "pen": "@pen"
         }}
       ],
       "children": [
         {"name": "Pen", "id": "pen", "components": [{"type": "Break", "fields": {"fragment": "@penPieces", "force": 30}}],
          "children": [{"name": "PenPieces", "id": "penPieces", "children": [
            {"name": "Piece", "components": [{"type": "RigidBody"}, {"type": "MeshCollider", "enabled": false}]}
          ]}]},
         {"name": "WomanRig", "id": "womanRig", "children": [
           {"name": "Woman", "id": "womanObj", "components": [{"type": "Ragdoll", "id": "woman"}],
            "children": [{"name": "Hips", "components": [{"type": "RigidBody"}]}]}
         ]},
         {"name": "ManRig", "id": "manRig", "children": [
           {"name": "Man", "components": [{"type": "Ragdoll", "id": "man"}],
            "children": [{"name": "ManRoot", "id": "manRoot", "position": [-1, 0, 0.5]}]}
         ]}
       ]},
      {"name": "Ground", "tag": "Ground", "position": [0, -50, 0]},
      {"name": "SeaGround", "tag": "SeaGround", "position": [0, -60, 0]},
      {"name": "Wall", "tag": "Untagged", "position": [0, -70, 0]},
      {"name": "ReboundProp", "id": "reboundProp", "position": [500, -100, 0], "scale": [2, 1, 1], "children": [
        {"name": "Trigger", "tag": "Rebound", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Lit", "active": false}
      ]},
      {"name": "StrikeProp", "id": "strikeProp", "position": [600, -100, 0],
       "components": [{"type": "RigidBody"}, {"type": "BoxCollider", "enabled": false}],
       "children": [
        {"name": "Trigger", "tag": "Strike", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Spare"},
        {"name": "Pop"}
      ]},
      {"name": "BreakProp", "id": "breakProp", "position": [700, -100, 0],
       "components": [{"type": "Break", "fields": {"fragment": "@breakPieces", "force": 50}}],
       "children": [
        {"name": "Whole"},
        {"name": "Trigger", "tag": "Break", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Pieces", "id": "breakPieces", "children": [
          {"name": "P1", "components": [{"type": "RigidBody"}, {"type": "MeshCollider", "enabled": false}]},
          {"name": "P2", "components": [{"type": "RigidBody"}, {"type": "MeshCollider", "enabled": false}]}
        ]}
      ]},
      {"name": "SoftProp", "id": "softProp", "position": [800, -100, 0], "children": [
        {"name": "Trigger", "tag": "Soft", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Spare"},
        {"name": "Pop"}
      ]},
      {"name": "SeaSurface", "position": [900, -100, 0], "children": [
        {"name": "Trigger", "tag": "Sea", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}
      ]},
      {"name": "RoadEndProp", "position": [950, -100, 0], "children": [
        {"name": "Trigger", "tag": "RoadEnd", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}
      ]},
      {"name": "Runways", "id": "runwayParent", "position": [0, -200, 0], "children": [
        {"name": "Road0", "id": "road0", "position": [0, 0, 0], "euler": [0, 10, 0], "children": [
          {"name": "Trigger", "tag": "RoadTrigger", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}
        ]},
        {"name": "Road1", "id": "road1", "position": [100, 0, 0], "children": [
          {"name": "Trigger", "tag": "RoadTrigger", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}
        ]}
      ]},
      {"name": "FakeBackground", "id": "fakeBackground", "active": false, "position": [0, 2, 3], "children": [
        {"name": "Picture", "position": [5, 0, 0]}
      ]},
      {"name": "Stars", "components": [{"type": "SpriteRenderer", "id": "stars", "fields": {"color": [1, 1, 1, 0]}}]},
      {"name": "Smoke", "id": "smoke", "active": false},
      {"name": "Line", "id": "line", "active": false},
      {"name": "FirstFlyCam", "components": [{"type": "VirtualCamera", "id": "firstFlyCam"}]},
      {"name": "FollowCam", "components": [{"type": "VirtualCamera", "id": "followCam"}]},
      {"name": "CamFollowPoint", "id": "camFollowPoint"}
    ]},
    {"name": "Canvas", "tag": "MainCanvas", "id": "canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Combo", "id": "combo", "scale": [0, 0, 0], "components": [{"type": "Text", "id": "comboText"}]},
      {"name": "ResultPanel", "id": "resultPanel", "active": false, "children": [
        {"name": "Money", "components": [{"type": "Text", "id": "resultMoneyText"}]}
      ]},
      {"name": "Bar", "components": [
        {"type": "Slider", "id": "slider", "fields": {"maxValue": 1}},
        {"type": "Image", "id": "fill"},
        {"type": "Text", "id": "distanceText"},
        {"type": "ProgressBar", "id": "bar", "fields": {
          "currentLevelLength": 1000, "slider": "@slider", "fillImage": "@fill",
          "progressText": "@distanceText", "playerController": "@pc",
          "backgroundImg": ["level1.png", "level2.png", "level3.png"]
        }}
      ]}
    ]}
  ]
})";

// The members are protected so that test bodies, which googletest compiles as subclasses, can use
// them directly. A derived fixture that overrides SetUp must call this one first, because load()
// needs the engine.
class RunTest : public ::testing::Test {
 protected:
  // The store is in place before the engine exists and the runtime is installed, so nothing
  // created here can meet a missing store. The fixed seed makes each test start from the same
  // random sequence, whatever ran before it.
  void SetUp() override {
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    random().reseed(7);
    engine_ = std::make_unique<Engine>();
    installRuntime(*engine_);
    // Each line is kept with the clock time at which it was logged. The callback captures this, so
    // it must be unsubscribed before the fixture goes away.
    logToken_ = Log::subscribe([this](LogKind, const std::string& line) { logLines_.push_back({now(), line}); });
  }
  // The order matters. The log callback goes first because it reads engine_ through now(). The
  // engine is destroyed while the store is still set, and the global store pointer is cleared
  // before the store it points to is freed.
  void TearDown() override {
    Log::unsubscribe(logToken_);
    engine_.reset();
    setStore(nullptr);
    store_.reset();
  }

  // Loads the fixture (or another scene) and runs the first frame.
  void load(const std::string& json = kRunScene, float firstFrame = kDt) {
    // A test may call load() several times, once per table row, so pc_ is looked up again here and
    // data_ is set again below. Pointers to scene objects that a test took before a reload should
    // be fetched again too.
    engine_->scene().loadText(json, "run-fixture.json");
    Scene& s = engine_->scene();
    // Becomes null for a scene without a controller. The rest of load() and body() allow for that;
    // pc(), player() and enter() do not.
    pc_ = s.findComponents<PlayerController>(true).empty() ? nullptr : s.findComponents<PlayerController>(true)[0];
    if (GameObject* p = byId("player")) {
      // The data component is added here so that the run tests do not depend
      // on how the economy fills it in.
      data_ = &p->addComponent<CharacterData>();
      // The controller and the bar share one data component, and both get it before the first
      // frame runs.
      if (pc_) pc_->characterData = data_;
      if (ProgressBar* b = bar()) b->characterData = data_;
    }
    // The body is calmed only after this frame, since body() goes through the controller's rb,
    // which the scene text does not set. Clearing the velocity also removes whatever the first
    // frame gave the body.
    engine_->runFrame(firstFrame);
    if (RigidBody* b = body()) {
      b->setUseGravity(false);
      b->setVelocity({0, 0, 0});
    }
  }

  // A power of two, so the step is exact in binary and whole frames add up without rounding: 64
  // frames are exactly 1 s and 16 frames exactly 0.25 s.
  static constexpr float kDt = 1.0f / 64.0f;

  // Counts frames, not time; use it where a test needs an exact number of physics steps or the end
  // of one frame.
  void frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  // Runs frames of `dt` until the scaled clock has advanced by `seconds`.
  void advance(double seconds, float dt = kDt) {
    // Stops at the first frame that reaches the end, so it can overshoot by part of a frame:
    // advance(0.3) from 0 with the default step runs 20 frames and ends at 0.3125. The 1e-9 keeps
    // a tiny rounding shortfall from costing an extra frame. The clock must be moving, or the loop
    // does not end.
    const double end = now() + seconds;
    while (now() + 1e-9 < end) engine_->runFrame(dt);
  }
  // Returns 0 without an engine, so the log callback can call it at any time.
  double now() const { return engine_ ? engine_->time().time : 0.0; }

  // Valid only after load() has found a controller.
  PlayerController& pc() { return *pc_; }
  // Null until the controller holds its body, which is why load() tests the result.
  RigidBody* body() { return pc_ ? pc_->rb.get() : nullptr; }
  GameObject& player() { return pc_->gameObject(); }
  GameObject* obj(const std::string& path) { return engine_->scene().findByPath(path); }
  // Ids are shared by objects and components, so the cast gives null both for an unknown id and
  // for a component's id: "bar" names the ProgressBar and is found with comp(), not here.
  GameObject* byId(const std::string& id) { return dynamic_cast<GameObject*>(engine_->scene().findById(id)); }
  template <class T>
  T* comp(const std::string& id) {
    // Null if the id is unknown or belongs to something of another type.
    return dynamic_cast<T*>(engine_->scene().findById(id));
  }
  ProgressBar* bar() { return comp<ProgressBar>("bar"); }
  // The trigger collider of a prop, as the physics would hand it over.
  Component& triggerOf(const std::string& propPath) {
    // The path starts at the root object, as in "World/ReboundProp".
    GameObject* t = obj(propPath + "/Trigger");
    EXPECT_NE(t, nullptr) << propPath;
    return *t->getComponent<BoxCollider>();
  }
  // Bypasses the physics: the call arrives even if the trigger object is switched off, so whether
  // anything happens depends on the controller's own flags.
  void enter(const std::string& propPath) { pc_->onTrigger(triggerOf(propPath)); }
  // Objects under World named `name` (clones of templates keep their names).
  int countNamed(const std::string& name, GameObject* under = nullptr) {
    // Skips objects already marked for destruction, which stay in the scene until the frame ends.
    // With `under` given, only its direct children count. Templates are not among the objects
    // walked, so a single clone counts as 1.
    int n = 0;
    for (GameObject* g : engine_->scene().allObjects(true))
      if (g->name() == name && !g->destroyRequested() && (!under || g->parent() == under)) ++n;
    return n;
  }
  // Same filter as countNamed(), for tests that go on to inspect the clones.
  std::vector<GameObject*> named(const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* g : engine_->scene().allObjects(true))
      if (g->name() == name && !g->destroyRequested()) out.push_back(g);
    return out;
  }
  // Compares the whole line exactly and searches everything logged since SetUp, unless the test
  // has cleared logLines_.
  bool logged(const std::string& line) const {
    for (auto& l : logLines_)
      if (l.second == line) return true;
    return false;
  }
  // Reads the scene's starting sky by name, even if another skybox is in use by then.
  float exposure() { return engine_->scene().material("sky")->getFloat("_Exposure"); }
  // Running tweens whose target is the character.
  int countForTarget() { return engine_->tweens().countForTarget(tweenTarget(player())); }
  // The character's Z angle in [0, 360).
  float pitch() { return player().eulerAngles().z; }

  // Declared before engine_, so that even plain member destruction, which runs in reverse, would
  // end the engine before its store.
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  // Not owned: the scene holds both components, and load() replaces the pointers.
  PlayerController* pc_ = nullptr;
  CharacterData* data_ = nullptr;
  Log::Token logToken_ = 0;
  // Pairs of clock time and text, in the order logged.
  std::vector<std::pair<double, std::string>> logLines_;
};

// Angles compare on the circle.
inline float angleGap(float a, float b) { return std::fabs(wrap180(a - b)); }

}  // namespace sf::game::test
