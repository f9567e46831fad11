/*
 * Checks SF_ASSERT in both build modes: enabled, a failure aborts with a message and the condition
 * runs once; disabled, the condition is not evaluated.
 */
#include "engine/base/assert.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

#if SF_ASSERTS
TEST(AssertDeathTest, AFailedCheckNamesTheReasonTheConditionAndThePlaceThenAborts) {
  const int two = 2;
  // The pattern is a regular expression, hence the escaped parentheses and plus signs.
  EXPECT_DEATH(SF_ASSERT(two + two == 5, "sums broke"),
               "assert_test.cpp:[0-9]+: programmer error: sums broke \\(two \\+ two == 5\\)");
}

TEST(AssertDeathTest, APassingCheckEvaluatesItsConditionOnce) {
  int calls = 0;
  SF_ASSERT(++calls == 1, "counted");
  EXPECT_EQ(calls, 1);
}
#else
TEST(Assert, OffTheConditionIsNotEvaluated) {
  int calls = 0;
  SF_ASSERT(++calls == 1, "counted");
  EXPECT_EQ(calls, 0);
}
#endif

}  // namespace
}  // namespace sf
