// Every test of this program starts as a freshly started game would: the
// once-a-process flags of the persistent objects (the offline reward, the
// time stamp, the sound managers) are set again before each test, so the
// whole program run in one process gives what each test gives alone.

#include <gtest/gtest.h>

#include "game/runtime/runtime.h"

namespace {

class FreshProcess : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { sf::game::resetProcessStateForTests(); }
};

// Listeners appended before the test program's main runs are kept by it.
[[maybe_unused]] const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
  return true;
}();

}  // namespace
