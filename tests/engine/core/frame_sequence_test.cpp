// Pins the whole order of a frame as docs/frame.md writes it down: a
// recording component and recording engine systems log every phase.

#include <string>
#include <vector>

#include "engine/core/transform_tweens.h"
#include "engine/core/tween.h"
#include "test_support.h"

namespace sf::test {
namespace {

void note(const std::string& s) { hookLog().push_back(s); }

// Logs the app notifications and, in its first frame, starts a routine, a
// timed call and a tween, and writes a setting.
class Sequenced final : public Recorder {
 public:
  float value = 0.0f;

  void onCreate() override { note(label + ":create@" + std::to_string(sf::time().frameCount)); }
  void onFirstFrame() override {
    Recorder::onFirstFrame();
    startRoutine(routine());
    callLater("Ping", 0.0f);
    Sequenced* self = this;
    tweens()
        .to([self] { return self->value; }, [self](float v) { self->value = v; }, 1.0f, 1.0f)
        .setTarget(tweenTarget(transform()))
        .onUpdate([] { note("tween"); });
  }
  void onFrame() override {
    note(label + (input().pointerDown() ? ":frame(down)" : ":frame"));
    store().setInt("frames", static_cast<std::int32_t>(sf::time().frameCount));
  }
  void onAppPause(bool p) override { note(label + (p ? ":pause" : ":resume")); }
  void onAppFocus(bool f) override { note(label + (f ? ":focus" : ":blur")); }
  void onAppQuit() override { note(label + ":quit"); }

 private:
  Routine routine() {
    note("routine:start");
    co_await NextFrame{};
    note("routine:next");
  }
};

// Logs every system call with its name; installed in the reverse of the late
// order so that the engine, not the install order, has to sort them.
class RecordingSystem final : public EngineSystem {
 public:
  // `everything`: log the steps, rendering, deletions and unloads as well.
  RecordingSystem(std::string name, LatePhase phase, bool everything)
      : name_(std::move(name)), phase_(phase), everything_(everything) {}
  void fixedStep(float step) override {
    if (everything_) note("fixed " + std::to_string(step));
  }
  void lateFrame() override { note(name_ + ":late"); }
  LatePhase latePhase() const override { return phase_; }
  void render() override {
    if (everything_) note("render, writes pending " + std::to_string(store().pendingWrites()));
  }
  void objectDeleted(Object& o) override {
    if (auto* g = dynamic_cast<GameObject*>(&o); g && everything_) note("deleted " + g->name());
  }
  void sceneUnloading() override {
    if (everything_) note("unloading");
  }

 private:
  std::string name_;
  LatePhase phase_;
  bool everything_;
};

class FrameSequenceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ComponentTypes::add<Sequenced>("Sequenced");
    engine_->addSystem(&other_);
    engine_->addSystem(&cameras_);
    engine_->addSystem(&particles_);
    engine_->addSystem(&animators_);
  }
  RecordingSystem other_{"other", LatePhase::Last, true};
  RecordingSystem cameras_{"cameras", LatePhase::Cameras, false};
  RecordingSystem particles_{"particles", LatePhase::Particles, false};
  RecordingSystem animators_{"animators", LatePhase::Animators, false};
};

TEST_F(FrameSequenceTest, EveryPhaseInTheDocumentedOrder) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Sequenced", "id": "a", "fields": {"label": "a"}},
                                 {"type": "Button", "id": "button", "fields": {"onClick": ["@a.Ping"]}}]},
    {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "b"}}]}
  ]})");
  GameObject* a = scene().find("A");
  ASSERT_NE(a, nullptr);
  Button* button = a->getComponent<Button>();
  ASSERT_NE(button, nullptr);
  button->addListener([] { note("listener"); });
  // Between frames: input, a click and app notifications, delivered in the
  // next frame in the order queued.
  engine_->queueInput([] {
    note("input");
    input().pressPointer({1, 1});
  });
  engine_->queueClick(Ref<Component>(button));
  engine_->queuePause(true);
  engine_->queueFocus(true);
  const float kFrame = 1.0f / 50.0f;  // one physics step per frame
  engine_->runFrame(kFrame);
  EXPECT_EQ(store().pendingWrites(), 0u);
  EXPECT_FALSE(input().pointerDown());

  // Frame 2: B is destroyed in the input phase; the routine and the timed
  // call of frame 1 are due now.
  engine_->queueInput([this] { scene().destroy(*scene().find("B")); });
  engine_->runFrame(kFrame);

  // Frame 3 reloads before its clocks advance.
  scene().requestReload();
  engine_->runFrame(kFrame);

  std::vector<std::string> expected;
  auto then = [&expected](std::initializer_list<const char*> names) {
    expected.insert(expected.end(), names.begin(), names.end());
  };
  // 9 late systems in the engine's order, not the install order.
  auto late = [&then] { then({"animators:late", "particles:late", "cameras:late", "other:late"}); };

  // Load: creation hooks; the clocks have not moved.
  then({"a:create@0", "b:create"});
  // Frame 1. 1 clocks; 2 physics: one step.
  then({"fixed 0.020000"});
  // 3 input, clicks (bound calls, then listeners), app notifications, as queued.
  then({"input", "a:Ping", "listener", "a:pause", "a:focus"});
  // 4 first-frame hooks (the routine runs at once up to its first wait).
  then({"a:first", "routine:start", "b:first"});
  // 5 per-frame hooks, with the pointer down for the whole frame.
  then({"a:frame(down)", "b:frame"});
  // 6 nothing due: what was scheduled in this frame waits. 7 the tween made
  // in this frame starts with the next. 8 after-update hooks.
  then({"a:after", "b:after"});
  late();
  // 10 rendering, before the store commits at 11.
  then({"render, writes pending 1"});

  // Frame 2: B, destroyed in the input phase, still runs its hooks of the frame.
  then({"fixed 0.020000", "a:frame", "b:frame"});
  // 6 timed calls, then routines; 7 tweens; 8 after-update hooks.
  then({"a:Ping", "routine:next", "tween", "a:after", "b:after"});
  late();
  then({"render, writes pending 1"});
  // 11 end of frame: B goes, destroy hook first.
  then({"b:destroy", "deleted B"});

  // Frame 3: the reload before the clocks (frameCount is still 2); the tween
  // went with the old A.
  then({"unloading", "a:destroy", "deleted A", "a:create@2", "b:create"});
  then({"fixed 0.020000", "a:first", "routine:start", "b:first", "a:frame", "b:frame", "a:after", "b:after"});
  late();
  then({"render, writes pending 1"});
  EXPECT_EQ(hookLog(), expected);
  EXPECT_EQ(store().pendingWrites(), 0u);
}

// A frame far longer than the cap (an app resumed after 10 s) runs the capped
// steps, and every scaled clock moves by the capped length only.
TEST_F(FrameSequenceTest, TenSecondFrameRunsTheCappedSteps) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}]}]})");
  engine_->runFrame(1.0 / 50.0);
  hookLog().clear();
  const Time before = engine_->time();
  engine_->runFrame(10.0);
  const Time& t = engine_->time();
  const double step = static_cast<double>(t.fixedDeltaTime);
  const int cap = engine_->frameTiming().maxSteps();
  EXPECT_EQ(cap, FrameTiming::kDefaultMaxSteps);
  std::vector<std::string> expected(static_cast<std::size_t>(cap), "fixed " + std::to_string(t.fixedDeltaTime));
  expected.insert(expected.end(), {"a:frame", "a:after", "animators:late", "particles:late", "cameras:late",
                                   "other:late", "render, writes pending 0"});
  EXPECT_EQ(hookLog(), expected);
  EXPECT_NEAR(t.time - before.time, cap * step, 1e-9);
  EXPECT_NEAR(t.fixedTime - before.fixedTime, cap * step, 1e-9);
  EXPECT_FLOAT_EQ(t.deltaTime, static_cast<float>(cap * step));
  // The real clock keeps the whole frame.
  EXPECT_DOUBLE_EQ(t.unscaledTime - before.unscaledTime, 10.0);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 10.0f);
}

}  // namespace
}  // namespace sf::test
