#include "engine/core/engine.h"

#include <algorithm>

#include "engine/base/assert.h"
#include "engine/base/block_pool.h"
#include "engine/base/log.h"
#include "engine/core/tween.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"

namespace sf {

namespace {
Engine* g_current = nullptr;
}  // namespace

Engine* Engine::current() { return g_current; }

Engine::Engine() : tweens_(std::make_unique<TweenManager>()) {
  Log::makeRoom();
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
  SF_ASSERT(system, "a null engine system");
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

EngineSystem& Engine::ownSystem(std::unique_ptr<EngineSystem> system) {
  EngineSystem& ref = *system;
  owned_.push_back(std::move(system));
  addSystem(&ref);
  return ref;
}

void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::loadScene(const std::string& path, std::optional<std::string> text) {
  for (EngineSystem* s : systems_) s->sceneUnloading();
  scene_.loadFile(path, std::move(text));
  // The scene's first physics step (bodies, shapes, resting contacts) comes
  // in a later frame than this load, and the room made after it for what
  // follows is half of all then in use; the runs then clone road segments
  // and effects into the scene: so the blocks for all of them are made now.
  reservePoolHeadroom(6);
  scene_.reserveGrowth(2);
  time_.fixedDeltaTime = scene_.settings().fixedStep;
  timing_.setStep(time_.fixedDeltaTime);
}

void Engine::queueClick(Ref<Component> button) {
  queued_.push_back([this, button] {
    if (auto* c = button.get()) {
      if (auto* b = dynamic_cast<Button*>(c)) deliverClick(*b);
    }
  });
}

void Engine::queuePause(bool paused) {
  queued_.push_back([this, paused] { deliverPause(paused); });
}

void Engine::queueFocus(bool focused) {
  queued_.push_back([this, focused] { deliverFocus(focused); });
}

void Engine::queueQuit() {
  queued_.push_back([this] { deliverQuit(); });
}

void Engine::deliverClick(Button& button) {
  if (recorder_) recorder_->clicked(button);
  button.click();
}

void Engine::deliverPause(bool paused) {
  if (recorder_) recorder_->pauseDelivered(paused);
  scene_.forEachLiveComponent([&](Component& c) { c.onAppPause(paused); });
}

void Engine::deliverFocus(bool focused) {
  if (recorder_) recorder_->focusDelivered(focused);
  scene_.forEachLiveComponent([&](Component& c) { c.onAppFocus(focused); });
}

void Engine::deliverQuit() {
  if (recorder_) recorder_->quitDelivered();
  scene_.forEachLiveComponent([&](Component& c) { c.onAppQuit(); });
  quit_ = true;
}

void Engine::setRecorder(InputRecorder* recorder) {
  recorder_ = recorder;
  input_.setRecorder(recorder);
}

void Engine::queueInput(std::function<void()> fn) { queued_.push_back(std::move(fn)); }

void Engine::deliverQueued() {
  // Deliver in order; anything queued meanwhile waits for the next frame.
  std::vector<std::function<void()>> batch;
  batch.swap(queued_);
  for (auto& fn : batch) fn();
}

void Engine::runFrameAt(double unscaledTime) {
  if (recorder_) recorder_->frameStarting(unscaledTime, true);
  double delta = unscaledTime - time_.unscaledTime;
  runFrameNow(delta > 0.0 ? delta : 0.0);
  time_.unscaledTime = unscaledTime;
  if (recorder_) recorder_->frameEnded();
}

void Engine::runFrame(double unscaledDelta) {
  if (recorder_) recorder_->frameStarting(unscaledDelta, false);
  runFrameNow(unscaledDelta);
  if (recorder_) recorder_->frameEnded();
}

void Engine::runFrameNow(double unscaledDelta) {
  if (scene_.reloadRequested()) {
    for (EngineSystem* s : systems_) s->sceneUnloading();
    scene_.reload();
    time_.fixedDeltaTime = scene_.settings().fixedStep;
  }
  Time& t = time_;
  // 1. Clocks: the frame's length, capped (docs/frame.md), scaled.
  timing_.setStep(t.fixedDeltaTime);
  const FrameTiming::Frame frame = timing_.advance(unscaledDelta, t.timeScale);
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(unscaledDelta);
  t.unscaledTime += unscaledDelta;
  t.deltaTime = static_cast<float>(frame.delta);
  t.time += frame.delta;

  // 2. Physics: the frame's whole fixed steps; each system delivers its
  // contact and trigger events after its step.
  const double step = timing_.step();
  for (int i = 0; i < frame.steps; ++i) {
    t.fixedTime += step;
    for (EngineSystem* s : systems_) s->fixedStep(static_cast<float>(step));
  }
  t.physicsBacklog = timing_.backlog();
  t.stepFraction = static_cast<float>(frame.fraction);

  // 3. Input, clicks and app notifications.
  deliverQueued();
  // 4-5. First-frame hooks, then per-frame hooks.
  scene_.runFirstFrameHooks();
  scene_.runFrameHooks();
  // 6. Routines and timed calls that are due.
  scheduler_.update();
  // 7. Tweens.
  tweens_->update(t.deltaTime, t.unscaledDeltaTime);
  // 8. After-update hooks.
  scene_.runAfterUpdateHooks();
  // 9. Late systems, in the engine's order of phases.
  for (LatePhase phase : {LatePhase::Animators, LatePhase::Particles, LatePhase::Cameras, LatePhase::Last}) {
    for (EngineSystem* s : systems_)
      if (s->latePhase() == phase) s->lateFrame();
  }
  // 10. Rendering.
  for (EngineSystem* s : systems_) s->render();
  // 11. End of frame: destruction, then the store commits the frame's writes.
  scene_.flushDestroyed();
  store().commitFrame();
  input_.endFrame();
}

Scene& scene() {
  SF_ASSERT(g_current, "no Engine exists: the scene is reached before one is made");
  return g_current->scene();
}
Engine& engine() {
  SF_ASSERT(g_current, "no Engine exists");
  return *g_current;
}
AppInfo& app() {
  SF_ASSERT(g_current, "no Engine exists: the app settings are reached before one is made");
  return g_current->app();
}
// The stand-ins are made only where no engine exists (a test of a lone
// part): making one registers its destruction, which can take memory in the
// first frame of play.
Time& time() {
  if (g_current) return g_current->time();
  static Time fallback;
  return fallback;
}
Input& input() {
  if (g_current) return g_current->input();
  static Input fallback;
  return fallback;
}
Scheduler& scheduler() {
  if (g_current) return g_current->scheduler();
  static Scheduler fallback;
  return fallback;
}

}  // namespace sf
