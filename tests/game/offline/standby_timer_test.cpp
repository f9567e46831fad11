/*
 * Checks the timer that writes the current wall-clock time to the store every ten seconds, so that
 * a later start can tell when the game last ran. The tests step the fake clock together with the
 * frames and read the stamps back from the store and the log. They also cover which timers outlive
 * a scene reload and how Judge sets the first-run flag.
 */
#include "game/offline/standby_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../economy/economy_test_support.h"

namespace sf::game::test {
namespace {

const char* kTimerScene = R"({"objects": [{"name": "Timer", "components": [{"type": "StandbyTimer"}]}]})";

class StandbyTimerTest : public GameFixture {
 protected:
  // Frames with the wall clock moving along with game time.
  void run(double s) {
    const double end = engine_->time().unscaledTime + s;
    // The small margin absorbs rounding in the summed frame times; without it, run(1.0 / 60.0)
    // could run a second frame.
    while (engine_->time().unscaledTime + 1e-9 < end) {
      // The clock moves first, so a stamp made in this frame carries the new time.
      clock_->advanceSeconds(1.0 / 60.0);
      engine_->runFrame(1.0f / 60.0f);
    }
  }
};

TEST_F(StandbyTimerTest, StampsAtOnceThenEveryTenSeconds) {
  load(kTimerScene);
  run(1.0 / 60.0);  // the first frame starts the repeating call
  EXPECT_FALSE(store_->hasKey("TheLastRunTime"));
  run(1.0 / 60.0);
  EXPECT_EQ(store_->getString("TheLastRunTime"), "3/3/2024 14:5:9");
  EXPECT_EQ(logLines, std::vector<std::string>{"最新一次程序运行的时间为:3/3/2024 14:5:9"});
  run(25.0);
  EXPECT_EQ(countPrefix("最新一次程序运行的时间为:"), 3);
  // Stamps fall at 0, 10 and 20 s, so the last one within the 25 s is 14:5:9 plus 20 s.
  EXPECT_EQ(store_->getString("TheLastRunTime"), "3/3/2024 14:5:29");
  EXPECT_EQ(component<StandbyTimer>("Timer").testNum, 1);
}

TEST_F(StandbyTimerTest, StampReadsBackAsTheSameMoment) {
  load(kTimerScene);
  frames(2);
  const std::string stamp = store_->getString("TheLastRunTime");
  ASSERT_TRUE(parseMdy(stamp).has_value()) << stamp;
  EXPECT_EQ(*parseMdy(stamp), DateTime::fromFields(2024, 3, 3, 14, 5, 9));
  EXPECT_EQ(component<StandbyTimer>("Timer").TheLastRunTime(), *parseMdy(stamp));
}

TEST_F(StandbyTimerTest, FirstInstanceSurvivesReloadsAndLaterOnesDoNot) {
  load(kTimerScene);
  frames(2);
  // A Ref turns false once its object is destroyed, which is how the test tells survival from
  // replacement.
  Ref<GameObject> first = &object("Timer");
  EXPECT_TRUE(first->isPersistent());
  scene().requestReload();
  frames(2);
  ASSERT_TRUE(first);
  std::vector<StandbyTimer*> all = scene().findComponents<StandbyTimer>();
  // The surviving timer and the copy that the reload created; the survivor is listed first.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(&all[0]->gameObject(), first.get());
  EXPECT_FALSE(all[1]->gameObject().isPersistent());
  // Both keep stamping; the stored stamp is the latest time either way.
  logLines.clear();
  run(10.0);
  EXPECT_EQ(countPrefix("最新一次程序运行的时间为:"), 2);
}

TEST_F(StandbyTimerTest, TimerInsideAnotherObjectGoesWithItsScene) {
  load(
      R"({"objects": [{"name": "Canvas", "children": [{"name": "Timer", "components": [{"type": "StandbyTimer"}]}]}]})");
  frames(2);
  Ref<GameObject> first = &object("Timer");
  // Only a timer at the top of the scene is made persistent; this one sits under Canvas.
  EXPECT_FALSE(first->isPersistent());
  scene().requestReload();
  frames(2);
  EXPECT_FALSE(first);
  EXPECT_EQ(scene().findComponents<StandbyTimer>().size(), 1u);
  // One immediate stamp from the timer before the reload and one from its replacement.
  EXPECT_EQ(countPrefix("最新一次程序运行的时间为:"), 2);
}

TEST_F(StandbyTimerTest, JudgeWritesTheFlagOnlyWhenItIsNotOne) {
  load(kTimerScene);
  frames(1);
  StandbyTimer& timer = component<StandbyTimer>("Timer");
  store_->setInt("IsFirstTimeRun", 1);
  // Empties the list of pending writes, so the zero below speaks for Judge alone.
  store_->commitFrame();
  timer.Judge();
  EXPECT_EQ(store_->pendingWrites(), 0u);
  for (std::int32_t stored : {0, 2, -1}) {
    store_->setInt("IsFirstTimeRun", stored);
    timer.Judge();
    EXPECT_EQ(store_->getInt("IsFirstTimeRun"), 1) << stored;
  }
  // A missing flag is treated like a wrong one and written as 1.
  store_->deleteKey("IsFirstTimeRun");
  timer.Judge();
  EXPECT_EQ(store_->getInt("IsFirstTimeRun"), 1);
}

}  // namespace
}  // namespace sf::game::test
