/*
 * Drives a real engine frame by frame and checks when coroutines, named timed calls, tweens,
 * physics time and button listeners fire. The fixture loads a one-object scene, and its component
 * logs each event with the frame it ran in. Tests start work through that component, advance time
 * with fixed steps, then compare the log. Work started before the first step belongs to frame 0,
 * so expected frame numbers follow from adding up the steps.
 */
#include "engine/core/tween.h"
#include "test_support.h"

namespace sf::test {
namespace {

// A component whose routines and timed calls record when they ran.
class Timed : public Component {
 public:
  std::vector<std::string> log;
  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(time().frameCount)); }
  void methods(MethodVisitor& m) override {
    m.method("Tick", [this] { note("Tick"); });
    m.method("Once", [this] { note("Once"); });
  }
  // The string is taken by value because the coroutine outlives the call; a reference to a
  // temporary would dangle after the first suspension.
  Routine waitThen(float seconds, std::string what) {
    co_await Wait{seconds};
    note(what);
  }
  // Logs before suspending, so starting it records an entry at once; it has no end of its own and
  // runs until stopped.
  Routine everyFrame() {
    for (;;) {
      note("frame");
      co_await NextFrame{};
    }
  }
};

class SchedulerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The type name must be registered before the scene text that uses it is loaded.
    ComponentTypes::add<Timed>("Timed");
    load(R"({"objects": [{"name": "T", "components": [{"type": "Timed"}]}]})");
    t = scene().find("T")->getComponent<Timed>();
  }
  // Points into the scene, so it must not be used once its object is destroyed.
  Timed* t = nullptr;
};

TEST_F(SchedulerTest, WaitResumesInTheFirstFrameAtOrAfterItsTime) {
  // 0.1 s frames: started at frame 0 (time 0), a 0.25 s wait is due at time 0.3 = frame 3.
  t->startRoutine(t->waitThen(0.25f, "done"));
  frames(5, 0.1f);
  EXPECT_EQ(t->log, (std::vector<std::string>{"done@3"}));
}

TEST_F(SchedulerTest, ZeroWaitAndNextFrameNeverResumeInTheSameFrame) {
  frames(1, 0.1f);
  t->startRoutine(t->waitThen(0.0f, "zero"));
  t->startRoutine("ticker", t->everyFrame());
  EXPECT_EQ(t->log, (std::vector<std::string>{"frame@1"}));  // runs at once up to its first wait
  frames(2, 0.1f);
  // Both resume in frame 2, in the order they were started.
  EXPECT_EQ(t->log, (std::vector<std::string>{"frame@1", "zero@2", "frame@2", "frame@3"}));
}

TEST_F(SchedulerTest, StopByNameEndsOnlyThatRoutine) {
  t->startRoutine("ticker", t->everyFrame());
  t->startRoutine("other", t->waitThen(0.15f, "other"));
  frames(1, 0.1f);
  t->stopRoutine("ticker");
  frames(3, 0.1f);
  // The 0.15 s wait has not elapsed at 0.1 and has at 0.2, hence frame 2.
  EXPECT_EQ(t->log, (std::vector<std::string>{"frame@0", "frame@1", "other@2"}));
}

TEST_F(SchedulerTest, RoutinesOfADestroyedComponentNeverResume) {
  t->startRoutine(t->waitThen(0.05f, "late"));
  // Both this and the wait would fall due in frame 1, so the destroy has to come before any frame
  // runs.
  t->callLater("Once", 0.05f);
  Ref<Timed> ref = t;
  scene().destroy(t->gameObject());
  frames(3, 0.1f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine_->scheduler().routineCount(), 0u);
  EXPECT_EQ(engine_->scheduler().callCount(), 0u);
}

TEST_F(SchedulerTest, DeactivationStopsRoutinesButNotTimedCalls) {
  t->startRoutine("ticker", t->everyFrame());
  t->callLater("Once", 0.15f);
  t->gameObject().setActive(false);
  frames(3, 0.1f);
  // The entry at frame 0 was written by startRoutine itself, before the deactivation.
  EXPECT_EQ(t->log, (std::vector<std::string>{"frame@0", "Once@2"}));
}

TEST_F(SchedulerTest, RepeatingCallsRunAtTheirIntervalUntilCancelled) {
  t->callRepeating("Tick", 0.1f, 0.2f);
  frames(6, 0.1f);  // times 0.1 .. 0.6
  EXPECT_EQ(t->log, (std::vector<std::string>{"Tick@1", "Tick@3", "Tick@5"}));
  EXPECT_TRUE(t->isCallPending("Tick"));
  t->cancelCall("Tick");
  EXPECT_FALSE(t->isCallPending("Tick"));
  // Without the cancel, further ticks would fall due at 0.7 and 0.9.
  frames(4, 0.1f);
  EXPECT_EQ(t->log.size(), 3u);
}

TEST_F(SchedulerTest, FrozenTimeFreezesWaitsTimedCallsAndTweens) {
  float value = 0.0f;
  tweens().to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.2f);
  t->startRoutine(t->waitThen(0.1f, "wait"));
  t->callLater("Once", 0.1f);
  engine_->time().timeScale = 0.0f;
  frames(10, 0.1f);
  EXPECT_TRUE(t->log.empty());
  EXPECT_EQ(value, 0.0f);
  EXPECT_NEAR(engine_->time().unscaledTime, 1.0, 1e-6);
  engine_->time().timeScale = 1.0f;
  frames(3, 0.1f);
  EXPECT_EQ(t->log.size(), 2u);
  EXPECT_EQ(value, 1.0f);
}

TEST_F(SchedulerTest, PhysicsTimeAdvancesByWholeStepsOfScaledTime) {
  engine_->time().fixedDeltaTime = 0.02f;
  frames(60, 1.0f / 60.0f);  // one second
  EXPECT_NEAR(engine_->time().fixedTime, 1.0, 1e-6);
  engine_->time().timeScale = 0.5f;
  frames(60, 1.0f / 60.0f);
  // Half a second of scaled time is added; the tolerance allows one whole step not yet taken.
  EXPECT_NEAR(engine_->time().fixedTime, 1.5, 0.02 + 1e-6);
}

TEST_F(SchedulerTest, ButtonListenersWithAGoneOwnerAreDroppedNotCalled) {
  load(R"({"objects": [{"name": "B", "components": [{"type": "Button"}]},
                       {"name": "Owner", "components": [{"type": "Timed"}]}]})");
  auto* button = scene().find("B")->getComponent<Button>();
  auto* owner = scene().find("Owner")->getComponent<Timed>();
  int calls = 0;
  button->addListener([&] { ++calls; }, owner);
  EXPECT_TRUE(button->click());
  scene().destroy(owner->gameObject());
  // Completes the destroy without running a frame, so the next click meets a listener whose owner
  // is gone.
  scene().flushDestroyed();
  button->click();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(button->listenerCount(), 0u);
  button->interactable = false;
  EXPECT_FALSE(button->click());
}

}  // namespace
}  // namespace sf::test
