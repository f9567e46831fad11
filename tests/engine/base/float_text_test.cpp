/*
 * Pins the exact text that floatText and intText produce. Floats keep at most seven significant
 * digits, drop trailing fractional zeros, and switch to an E form with a signed two-digit exponent
 * when very large or very small. Integers are written in full.
 */
#include "engine/base/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace sf {
namespace {

// The E form starts between 9999999 and 10000000 at the top, and between 0.0001 and 0.00001 at the
// bottom. 12345678 would need eight digits, so 1.2345678 rounds to 1.234568E+07.
TEST(FloatText, GeneralFormatWithSevenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {12.3f, "12.3"},
      {1000.0f, "1000"},
      {0.1f, "0.1"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {9999999.0f, "9999999"},
      {10000000.0f, "1E+07"},
      {15000000.0f, "1.5E+07"},
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {0.00001f, "1E-05"},
      {0.000012345678f, "1.234568E-05"},
      {0.000001f, "1E-06"},
      {-3.5f, "-3.5"},
      {49.5f, "49.5"},
      {2.0f, "2"},
      {0.0f, "0"},
      {1.0f / 3.0f, "0.3333333"},
      {2.0f / 3.0f, "0.6666667"},
      {123.456f, "123.456"},
      {-0.5f, "-0.5"},
      {100.1f, "100.1"},
      {1e20f, "1E+20"},
      {1e-20f, "1E-20"},
      {std::numeric_limits<float>::max(), "3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      // Rounding to seven digits can carry into the next power of ten.
      {9999999.5f, "1E+07"},
      {0.99999999f, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.text;
}

TEST(FloatText, SpecialValues) {
  EXPECT_EQ(floatText(std::numeric_limits<float>::quiet_NaN()), "NaN");
  // NaN loses its sign, while infinity and zero keep theirs.
  EXPECT_EQ(floatText(-std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(floatText(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(floatText(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(floatText(-0.0f), "-0");
}

TEST(FloatText, IntegersArePlainDecimal) {
  EXPECT_EQ(intText(0), "0");
  EXPECT_EQ(intText(1234567890), "1234567890");
  EXPECT_EQ(intText(-42), "-42");
  EXPECT_EQ(intText(INT64_MAX), "9223372036854775807");
  // Negating INT64_MIN overflows std::int64_t, so a plain negation cannot supply these digits.
  EXPECT_EQ(intText(INT64_MIN), "-9223372036854775808");
}

}  // namespace
}  // namespace sf
