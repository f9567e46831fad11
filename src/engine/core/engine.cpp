#include "engine/core/engine.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/tween.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"

namespace sf {

namespace {
Engine* g_current = nullptr;
}

Engine* Engine::current() { return g_current; }

Engine::Engine() : tweens_(std::make_unique<TweenManager>()) {
  previous_ = g_current;
  g_current = this;
  setTweens(tweens_.get());
  scene_.onObjectDeleted = [this](Object& o) { deleteHook(o); };
}

Engine::~Engine() {
  // Components go before the systems they registered with.
  scene_.destroyEverything();
  scene_.onObjectDeleted = nullptr;
  scheduler_.clear();
  tweens_->killAll();
  g_current = previous_;
  setTweens(previous_ ? &previous_->tweens() : nullptr);
}

void Engine::deleteHook(Object& o) {
  tweens_->kill(o.objectId().key(), false);
  for (EngineSystem* s : systems_) s->objectDeleted(o);
}

void Engine::addSystem(EngineSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

EngineSystem& Engine::ownSystem(std::unique_ptr<EngineSystem> system) {
  EngineSystem& ref = *system;
  owned_.push_back(std::move(system));
  addSystem(&ref);
  return ref;
}

void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::loadScene(const std::string& path) {
  for (EngineSystem* s : systems_) s->sceneUnloading();
  scene_.loadFile(path);
  time_.fixedDeltaTime = scene_.settings().fixedStep;
}

void Engine::queueClick(Ref<Component> button) {
  queued_.push_back([button] {
    if (auto* c = button.get()) {
      if (auto* b = dynamic_cast<Button*>(c)) b->click();
    }
  });
}

void Engine::queuePause(bool paused) {
  queued_.push_back([this, paused] { scene_.forEachLiveComponent([&](Component& c) { c.onAppPause(paused); }); });
}

void Engine::queueFocus(bool focused) {
  queued_.push_back([this, focused] { scene_.forEachLiveComponent([&](Component& c) { c.onAppFocus(focused); }); });
}

void Engine::queueQuit() {
  queued_.push_back([this] {
    scene_.forEachLiveComponent([&](Component& c) { c.onAppQuit(); });
    quit_ = true;
  });
}

void Engine::queueInput(std::function<void()> fn) { queued_.push_back(std::move(fn)); }

void Engine::deliverQueued() {
  // Deliver in order; anything queued meanwhile waits for the next frame.
  std::vector<std::function<void()>> batch;
  batch.swap(queued_);
  for (auto& fn : batch) fn();
}

void Engine::runFrameAt(double unscaledTime) {
  double delta = unscaledTime - time_.unscaledTime;
  runFrame(delta > 0.0 ? delta : 0.0);
  time_.unscaledTime = unscaledTime;
}

void Engine::runFrame(double unscaledDelta) {
  if (scene_.reloadRequested()) {
    for (EngineSystem* s : systems_) s->sceneUnloading();
    scene_.reload();
    time_.fixedDeltaTime = scene_.settings().fixedStep;
  }
  Time& t = time_;
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(unscaledDelta);
  t.unscaledTime += unscaledDelta;
  const double scaled = unscaledDelta * static_cast<double>(t.timeScale);
  t.deltaTime = static_cast<float>(scaled);
  t.time += scaled;

  // 1. Physics steps, as many as the scaled time requires; each system
  // delivers its contact and trigger events after its step.
  t.physicsBacklog += scaled;
  const double step = t.fixedDeltaTime;
  // A small tolerance keeps 0.02 s steps aligned with 1/50 s frames despite rounding.
  while (t.physicsBacklog + 1e-9 >= step && step > 0.0) {
    t.physicsBacklog -= step;
    t.fixedTime += step;
    for (EngineSystem* s : systems_) s->fixedStep(static_cast<float>(step));
  }
  if (t.physicsBacklog < 0.0) t.physicsBacklog = 0.0;

  // 2. Input, clicks and app notifications.
  deliverQueued();
  // 3-4. First-frame hooks, then per-frame hooks.
  scene_.runFirstFrameHooks();
  scene_.runFrameHooks();
  // 5. Routines and timed calls that are due.
  scheduler_.update();
  // 6. Tweens.
  tweens_->update(t.deltaTime, t.unscaledDeltaTime);
  // 7. After-update hooks.
  scene_.runAfterUpdateHooks();
  for (EngineSystem* s : systems_) s->lateFrame();
  // 8. Rendering.
  for (EngineSystem* s : systems_) s->render();
  // 9. End of frame: destruction, then the store commits the frame's writes.
  scene_.flushDestroyed();
  store().commitFrame();
  input_.endFrame();
}

Scene& scene() { return g_current->scene(); }
Engine& engine() { return *g_current; }
AppInfo& app() { return g_current->app(); }
Time& time() {
  static Time fallback;
  return g_current ? g_current->time() : fallback;
}
Input& input() {
  static Input fallback;
  return g_current ? g_current->input() : fallback;
}
Scheduler& scheduler() {
  static Scheduler fallback;
  return g_current ? g_current->scheduler() : fallback;
}

}  // namespace sf
