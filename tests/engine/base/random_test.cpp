/*
 * Tests the generator for a repeatable sequence, for the bounds of its double, int and float
 * draws, and for even spread over a range. Local generators use fixed seeds, so the statistical
 * checks see the same draws on each run. The last test uses the shared generator returned by
 * random().
 */
#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace sf {
namespace {

TEST(Random, SameSeedGivesSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t x = a.nextU64();
    EXPECT_EQ(x, b.nextU64());
    differs = differs || x != c.nextU64();
  }
  EXPECT_TRUE(differs);
  a.reseed(7);
  b.reseed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Random, KnownFirstOutputsForSeedZero) {
  // splitmix64 seeding then xoshiro256**: pins the sequence so that it can
  // never change between builds or machines.
  Random r(0);
  const std::uint64_t expected[] = {0x99ec5f36cb75f2b4ULL, 0xbf6e1f784956452aULL, 0x1a5f849d4933e6e0ULL};
  for (std::uint64_t e : expected) EXPECT_EQ(r.nextU64(), e);
}

TEST(Random, NextDoubleIsInUnitInterval) {
  Random r(3);
  double lo = 1.0, hi = 0.0;
  for (int i = 0; i < 100000; ++i) {
    const double d = r.nextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_LT(lo, 0.001);
  EXPECT_GT(hi, 0.999);
}

TEST(Random, IntRangeHasExclusiveUpperBoundAndHitsEveryValue) {
  Random r(5);
  std::vector<int> counts(7, 0);
  for (int i = 0; i < 70000; ++i) {
    const int v = r.range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    // For v = -3 the cast wraps to a huge unsigned value and adding 3 wraps it back to index 0, so
    // -3..3 land on 0..6.
    ++counts[static_cast<std::size_t>(v) + 3];
  }
  for (int n : counts) {
    // 70000 draws over 7 values give 10000 each on average; the limits allow 10 percent either
    // way.
    EXPECT_GT(n, 9000);
    EXPECT_LT(n, 11000);
  }
}

TEST(Random, IntRangeEmptyOrExtremeBounds) {
  Random r(9);
  EXPECT_EQ(r.range(5, 5), 5);
  // An empty or reversed int range returns the lower argument, unlike the float form, which
  // accepts its bounds in either order.
  EXPECT_EQ(r.range(5, 4), 5);
  EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(r.range(INT_MIN, INT_MIN + 1), INT_MIN);
  EXPECT_EQ(r.range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 1000; ++i) {
    // The span here is 2^32 - 1, which does not fit in an int, so hi - lo in int arithmetic would
    // overflow.
    const int v = r.range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    sawNegative = sawNegative || v < 0;
    sawPositive = sawPositive || v > 0;
  }
  EXPECT_TRUE(sawNegative);
  EXPECT_TRUE(sawPositive);
}

TEST(Random, IntRangeIsUnbiasedForSpansThatDoNotDivideTwoToThe32) {
  // With span 3 * 2^30 a plain modulo would give the lowest third of the values
  // twice as often as the rest.
  Random r(11);
  // This is 1610612736, which goes into 2^32 two and two-thirds times. A plain modulo would reach
  // the lowest two-thirds of the values three times and the rest twice, giving the lowest third
  // 3/8 = 0.375 of the draws, well outside the 0.015 tolerance.
  const int span = 3 << 29;  // 1.5 * 2^30
  int low = 0, n = 60000;
  for (int i = 0; i < n; ++i)
    if (r.range(0, span) < span / 3) ++low;
  EXPECT_NEAR(static_cast<double>(low) / n, 1.0 / 3.0, 0.015);
}

TEST(Random, FloatRangeStaysWithinBoundsAndSwapsThem) {
  Random r(13);
  float lo = 10.0f, hi = -10.0f;
  for (int i = 0; i < 10000; ++i) {
    const float v = r.range(2.0f, -1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 2.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -0.99f);
  EXPECT_GT(hi, 1.99f);
  EXPECT_EQ(r.range(1.5f, 1.5f), 1.5f);
  const float big = std::numeric_limits<float>::max();
  for (int i = 0; i < 1000; ++i) {
    // The width of this range is twice the largest float, so computing it in float would give
    // infinity.
    const float v = r.range(-big, big);
    ASSERT_TRUE(std::isfinite(v));
  }
  EXPECT_TRUE(std::isnan(r.range(std::nanf(""), 1.0f)));
  const float inf = std::numeric_limits<float>::infinity();
  const float v = r.range(0.0f, inf);
  // Either bound is accepted, but not NaN, which 0 * infinity in a simple interpolation would
  // produce.
  EXPECT_TRUE(v == 0.0f || v == inf);
}

TEST(Random, GlobalGeneratorCanBeReseeded) {
  random().reseed(99);
  const std::uint64_t first = random().nextU64();
  // Reseeding must discard the draw just made. The shared generator stays in this state for
  // whatever runs next in the process.
  random().reseed(99);
  EXPECT_EQ(random().nextU64(), first);
}

}  // namespace
}  // namespace sf
