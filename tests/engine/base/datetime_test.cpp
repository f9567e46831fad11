/*
 * Pins down DateTime, a count of seconds that runs from 0001-01-01 00:00:00 to 9999-12-31
 * 23:59:59, along with its text patterns and clocks. Most expected values are built with at(), so
 * the tests of raw second counts near the top support the rest. Two ways of handling bad input are
 * kept apart: tryFromFields and the parsers reject it, while fromFields and the arithmetic clamp
 * it. The clock tests change process-wide state, the global clock and the TZ variable, and put it
 * back before they end.
 */
#include "engine/base/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace sf {
namespace {

// Impossible fields record a failure and give the earliest moment, so the calling test carries on
// instead of reading an empty optional.
DateTime at(int y, int mo, int d, int h, int mi, int s) {
  auto t = DateTime::tryFromFields(y, mo, d, h, mi, s);
  EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d << " " << h << ":" << mi << ":" << s;
  return t.value_or(DateTime{});
}

TEST(DateTime, EarliestMomentIsZeroSecondsAndDaysCountFromIt) {
  EXPECT_EQ(at(1, 1, 1, 0, 0, 0).seconds, 0);
  EXPECT_EQ(at(1, 1, 2, 0, 0, 0).seconds, 86400);
  // 1970-01-01 is 719162 days after 0001-01-01.
  EXPECT_EQ(at(1970, 1, 1, 0, 0, 0).seconds, std::int64_t{719162} * 86400);
  EXPECT_EQ(at(2024, 3, 3, 14, 5, 9).seconds - at(2024, 3, 3, 0, 0, 0).seconds, 14 * 3600 + 5 * 60 + 9);
}

TEST(DateTime, FieldsRoundTripAcrossLeapDaysAndYearEnds) {
  struct Case {
    int y, mo, d, h, mi, s;
  };
  // The years cover the leap rules: 2024 is divisible by 4, 2000 by 400, and 1900 by 100 but not
  // 400, so it has no 29 February.
  const Case cases[] = {{1, 1, 1, 0, 0, 0},         {2024, 2, 29, 23, 59, 59}, {2000, 2, 29, 12, 0, 0},
                        {1999, 12, 31, 23, 59, 59}, {2023, 3, 1, 0, 0, 0},     {9999, 12, 31, 23, 59, 59},
                        {1900, 3, 1, 1, 2, 3}};
  for (const auto& c : cases) {
    const DateTime t = at(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(t.year(), c.y);
    EXPECT_EQ(t.month(), c.mo);
    EXPECT_EQ(t.day(), c.d);
    EXPECT_EQ(t.hour(), c.h);
    EXPECT_EQ(t.minute(), c.mi);
    EXPECT_EQ(t.second(), c.s);
  }
  // The day after 28 February is 29 February only in leap years.
  EXPECT_EQ(at(2024, 2, 28, 0, 0, 0).plusSeconds(86400), at(2024, 2, 29, 0, 0, 0));
  EXPECT_EQ(at(2023, 2, 28, 0, 0, 0).plusSeconds(86400), at(2023, 3, 1, 0, 0, 0));
  EXPECT_EQ(at(1900, 2, 28, 0, 0, 0).plusSeconds(86400), at(1900, 3, 1, 0, 0, 0));
}

// Fields are refused, never carried over: 30 February does not become 1 March, and second 60 does
// not become the next minute.
TEST(DateTime, TryFromFieldsRejectsImpossibleFields) {
  EXPECT_FALSE(DateTime::tryFromFields(2024, 2, 30, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2023, 2, 29, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(1900, 2, 29, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 4, 31, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 13, 1, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 0, 1, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 1, 0, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 1, 1, 24, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 1, 1, 0, 60, 0));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 1, 1, 0, 0, 60));
  EXPECT_FALSE(DateTime::tryFromFields(2024, 1, 1, -1, 0, 0));
  // Years 0 and 10000 lie just outside the accepted range of 1 to 9999.
  EXPECT_FALSE(DateTime::tryFromFields(0, 12, 31, 0, 0, 0));
  EXPECT_FALSE(DateTime::tryFromFields(10000, 1, 1, 0, 0, 0));
  // Extreme values must be turned away by range checks before any arithmetic on them could
  // overflow.
  EXPECT_FALSE(DateTime::tryFromFields(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0));
}

TEST(DateTime, FromFieldsClampsOutOfRangeFields) {
  // Each field is clamped by itself and nothing carries: hour 25 becomes 23 and does not move the
  // date. The day limit depends on the year and month, so 31 becomes 28 in February 2023.
  EXPECT_EQ(DateTime::fromFields(2023, 2, 31, 25, 61, 99), at(2023, 2, 28, 23, 59, 59));
  EXPECT_EQ(DateTime::fromFields(-5, 0, 0, -1, -1, -1), at(1, 1, 1, 0, 0, 0));
  // The year and month are brought to 9999 and 12 first, and day 40 then becomes 31, the length of
  // that month.
  EXPECT_EQ(DateTime::fromFields(INT32_MAX, 14, 40, 0, 0, 0), at(9999, 12, 31, 0, 0, 0));
}

TEST(DateTime, PlusSecondsClampsToTheRepresentableRange) {
  const DateTime first{};
  const DateTime last = at(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(first.plusSeconds(-1), first);
  EXPECT_EQ(first.plusSeconds(INT64_MIN), first);
  EXPECT_EQ(last.plusSeconds(1), last);
  // Adding INT64_MAX to the last moment would overflow 64 bits, so the limit has to be applied
  // without forming the plain sum.
  EXPECT_EQ(last.plusSeconds(INT64_MAX), last);
  EXPECT_EQ(first.plusSeconds(INT64_MAX), last);
  EXPECT_EQ(at(2024, 3, 3, 23, 59, 59).plusSeconds(1), at(2024, 3, 4, 0, 0, 0));
  EXPECT_EQ(at(2024, 3, 3, 0, 0, 0).plusSeconds(-1), at(2024, 3, 2, 23, 59, 59));
  // A value set outside the range reads as the nearest end.
  DateTime before;
  before.seconds = -100;
  EXPECT_EQ(before.year(), 1);
  // The stored -100 is first read as 0 and then gains 5. Adding to the raw value would give -95
  // and clamp to the first moment instead.
  EXPECT_EQ(before.plusSeconds(5), first.plusSeconds(5));
}

TEST(DateTime, PlusMinutesAndRealSecondsTruncateToWholeSeconds) {
  const DateTime t = at(2024, 3, 3, 14, 5, 9);
  EXPECT_EQ(t.plusMinutes(1.0), at(2024, 3, 3, 14, 6, 9));
  // Plain truncation of that product would give 245, so plusMinutes must allow for binary rounding
  // error just below a whole second.
  EXPECT_EQ(t.plusMinutes(4.1), t.plusSeconds(246));  // 4.1 * 60 is just below 246 in binary
  EXPECT_EQ(t.plusMinutes(123.0 / 60.0), t.plusSeconds(123));
  EXPECT_EQ(t.plusMinutes(-0.5), t.plusSeconds(-30));
  EXPECT_EQ(t.plusSecondsReal(1.9), t.plusSeconds(1));
  // Truncation is toward zero, so -1.9 moves back one second, not two.
  EXPECT_EQ(t.plusSecondsReal(-1.9), t.plusSeconds(-1));
  // NaN leaves the time unchanged. Huge or infinite amounts go to an end of the range and must be
  // caught before conversion, since converting such a double to an integer is undefined.
  EXPECT_EQ(t.plusSecondsReal(std::nan("")), t);
  EXPECT_EQ(t.plusSecondsReal(1e300), at(9999, 12, 31, 23, 59, 59));
  EXPECT_EQ(t.plusMinutes(-std::numeric_limits<double>::infinity()), DateTime{});
}

TEST(DateTime, MinutesBetweenTruncatesTowardZero) {
  const DateTime t = at(2024, 3, 3, 14, 5, 9);
  struct Case {
    std::int64_t seconds;
    std::int64_t minutes;
    double total;
  };
  // The sign follows the second argument minus the first. -59 s is 0 whole minutes and -61 s is
  // -1, where rounding down would give -1 and -2; the total keeps the fraction.
  const Case cases[] = {{0, 0, 0.0},          {59, 0, 59.0 / 60}, {60, 1, 1.0},          {119, 1, 119.0 / 60},
                        {-59, 0, -59.0 / 60}, {-60, -1, -1.0},    {-61, -1, -61.0 / 60}, {3600, 60, 60.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(minutesBetween(t, t.plusSeconds(c.seconds)), c.minutes) << c.seconds;
    EXPECT_DOUBLE_EQ(totalMinutesBetween(t, t.plusSeconds(c.seconds)), c.total) << c.seconds;
  }
  // The whole range is more minutes than fit in 32 bits.
  const DateTime last = at(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(minutesBetween(DateTime{}, last), last.seconds / 60);
  EXPECT_EQ(minutesBetween(last, DateTime{}), -(last.seconds / 60));
  EXPECT_GT(minutesBetween(DateTime{}, last), std::int64_t{INT32_MAX});
}

TEST(DateTime, FormatsTheThreePatterns) {
  const DateTime t = at(2024, 3, 3, 14, 5, 9);
  // Only the year is padded, to four digits, in the first two patterns. The default pattern pads
  // every field.
  EXPECT_EQ(formatMdy(t), "3/3/2024 14:5:9");
  EXPECT_EQ(formatYmd(t), "2024/3/3 14:5:9");
  EXPECT_EQ(formatDefault(t), "2024-03-03 14:05:09");
  const DateTime first{};
  EXPECT_EQ(formatMdy(first), "1/1/0001 0:0:0");
  EXPECT_EQ(formatYmd(first), "0001/1/1 0:0:0");
  EXPECT_EQ(formatDefault(first), "0001-01-01 00:00:00");
  const DateTime late = at(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(formatMdy(late), "12/31/9999 23:59:59");
  EXPECT_EQ(formatYmd(late), "9999/12/31 23:59:59");
}

TEST(DateTime, ParsesBothStampPatternsWithOrWithoutLeadingZeros) {
  const DateTime t = at(2024, 3, 3, 14, 5, 9);
  // The parsers return an optional, and an empty one compares unequal to any value, so a rejected
  // text fails here without a separate check.
  EXPECT_EQ(parseMdy("3/3/2024 14:5:9"), t);
  EXPECT_EQ(parseMdy("03/03/2024 14:05:09"), t);
  // Leading zeros are accepted field by field, so padded and unpadded fields may be mixed.
  EXPECT_EQ(parseMdy("3/03/2024 14:05:9"), t);
  EXPECT_EQ(parseYmd("2024/3/3 14:5:9"), t);
  EXPECT_EQ(parseYmd("2024/03/03 14:05:09"), t);
  EXPECT_EQ(parseIso("2024-03-03 14:05:09"), t);
  EXPECT_EQ(parseMdy("1/1/0001 0:0:0"), DateTime{});
  EXPECT_EQ(parseYmd("9999/12/31 23:59:59"), at(9999, 12, 31, 23, 59, 59));
  EXPECT_EQ(parseMdy("2/29/2024 0:0:0"), at(2024, 2, 29, 0, 0, 0));
}

TEST(DateTime, FormatAndParseRoundTrip) {
  // A step is 1826 days less one second, about five years, so the time of day slips back a second
  // each time. Even 2000 steps come to 315,532,798,000 s, short of the last moment, so no step is
  // clamped and no value repeats.
  DateTime t = at(1, 1, 1, 0, 0, 0);
  // Steps of a prime number of seconds walk across all fields and many years.
  for (int i = 0; i < 2000; ++i, t = t.plusSeconds(157'766'399)) {
    EXPECT_EQ(parseMdy(formatMdy(t)), t) << formatMdy(t);
    EXPECT_EQ(parseYmd(formatYmd(t)), t) << formatYmd(t);
    EXPECT_EQ(parseIso(formatDefault(t)), t) << formatDefault(t);
  }
}

TEST(DateTime, ParsersRejectAnythingButTheExactPattern) {
  // Groups of near misses: missing parts, stray characters before, between or after fields, wrong
  // digit counts, signs, impossible dates and times, other separators, a non-ASCII digit and
  // another field order. The year takes exactly four digits, the other fields one or two, and the
  // whole text must be used up.
  const char* badMdy[] = {
      "",
      "0",
      "3/3/2024",
      "3/3/2024 14:5",
      "3/3/2024 14:5:9 ",
      " 3/3/2024 14:5:9",
      "3/3/2024 14:5:9x",
      "3/3/2024  14:5:9",
      "3/3/2024\t14:5:9",
      "3/3/2024T14:5:9",
      "3/3/24 14:5:9",
      "3/3/02024 14:5:9",
      "3/3/1 14:5:9",
      "003/3/2024 14:5:9",
      "3/3/2024 014:5:9",
      "3/3/2024 14:5:009",
      "+3/3/2024 14:5:9",
      "-3/3/2024 14:5:9",
      "3/3/-2024 14:5:9",
      "3/3/2024 14:+5:9",
      "2/30/2024 0:0:0",
      "2/29/2023 0:0:0",
      "13/1/2024 0:0:0",
      "0/1/2024 0:0:0",
      "1/0/2024 0:0:0",
      "1/32/2024 0:0:0",
      "1/1/2024 24:0:0",
      "1/1/2024 0:60:0",
      "1/1/2024 0:0:60",
      "1/1/0000 0:0:0",
      "3-3-2024 14:5:9",
      "3/3/2024 14.5.9",
      "３/3/2024 14:5:9",
      "3/3/2024 14:5:9\n",
      "2024/3/3 14:5:9",
      "3/3/2024 14:5:9.5",
      "March 3 2024 14:5:9",
      "3/3/2024 2:5:9 PM",
  };
  // A false optional means rejected. A text wrongly read as the earliest moment would still be
  // true and be caught.
  for (const char* text : badMdy) EXPECT_FALSE(parseMdy(text)) << '"' << text << '"';

  const char* badYmd[] = {"",
                          "2024/3/3",
                          "2024/3/3 14:5:9 ",
                          "24/3/3 14:5:9",
                          "2024/2/30 0:0:0",
                          "2024/13/1 0:0:0",
                          "2024/1/1 24:0:0",
                          "2024/1/1 0:60:0",
                          "0000/1/1 0:0:0",
                          "2024/003/3 14:5:9",
                          "3/3/2024 14:5:9",
                          "2024/3/3 14:5:9junk",
                          "2024/+3/3 14:5:9"};
  for (const char* text : badYmd) EXPECT_FALSE(parseYmd(text)) << '"' << text << '"';

  // This pattern is stricter than the other two: every field after the year needs two digits, and
  // neither a T separator nor a zone suffix is accepted.
  const char* badIso[] = {"",
                          "2024-3-3 14:05:09",
                          "2024-03-03 14:5:09",
                          "2024-03-03T14:05:09",
                          "2024-03-03 14:05:09Z",
                          "2024-02-30 00:00:00",
                          "2024-03-03  14:05:09",
                          "0000-01-01 00:00:00"};
  for (const char* text : badIso) EXPECT_FALSE(parseIso(text)) << '"' << text << '"';
}

TEST(DateTime, TextWithEmbeddedNulIsRejected) {
  // The length 16 adds the terminating NUL to the 15 visible characters. The parser must go by the
  // given length and not stop at the NUL.
  const std::string text("3/3/2024 14:5:9\0", 16);
  EXPECT_FALSE(parseMdy(text));
}

TEST(ManualClock, AdvancesOnlyWhenTold) {
  ManualClock c(at(2024, 3, 3, 14, 5, 9));
  EXPECT_EQ(c.now(), at(2024, 3, 3, 14, 5, 9));
  // Fractions are kept between calls: 0.4 + 0.4 = 0.8 leaves the second unchanged, and the third
  // step reaches 1.2 and moves it by one.
  c.advanceSeconds(0.4);
  c.advanceSeconds(0.4);
  EXPECT_EQ(c.now(), at(2024, 3, 3, 14, 5, 9));
  c.advanceSeconds(0.4);
  EXPECT_EQ(c.now(), at(2024, 3, 3, 14, 5, 10));
  c.advanceMinutes(2.0);
  EXPECT_EQ(c.now(), at(2024, 3, 3, 14, 7, 10));
  c.set(at(2000, 1, 1, 0, 0, 0));
  EXPECT_EQ(c.now(), at(2000, 1, 1, 0, 0, 0));
  // Two such steps add up to more than a double can hold, yet the clock must settle on the last
  // moment.
  c.advanceSeconds(1e308);
  c.advanceSeconds(1e308);
  EXPECT_EQ(c.now(), at(9999, 12, 31, 23, 59, 59));
}

TEST(Clock, GlobalClockCanBeReplacedAndRestored) {
  ManualClock manual(at(2024, 3, 3, 14, 5, 9));
  setClock(&manual);
  EXPECT_EQ(clock().now(), at(2024, 3, 3, 14, 5, 9));
  // The global clock points at a local object, so it must be restored before that object goes out
  // of scope. Null brings back the system clock.
  setClock(nullptr);
  // The system clock gives a plausible present-day local time.
  const DateTime now = clock().now();
  EXPECT_GE(now.year(), 2020);
  EXPECT_LE(now.year(), 9999);
}

// The system clock's conversion, for moments on both sides of the last second
// a 32-bit time_t can count (2038-01-19 03:14:07 UTC) and up to the last
// moment a stamp can hold; run on 32-bit ARM too.
TEST(Clock, LocalTimeOfMomentsPast2038) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv. The pointer itself is later
  // tested only for null, to tell an unset TZ from an empty one.
  const std::string savedTz = saved ? saved : "";
  struct Case {
    const char* tz;
    std::int64_t unixSeconds;
    DateTime expected;
  };
  // In a POSIX TZ string a negative offset lies east of UTC, so CET-1 is one hour ahead. That is
  // why its last case starts 3600 s earlier than the UTC one and still reaches 9999-12-31
  // 23:59:59.
  const Case cases[] = {
      {"UTC0", 0, at(1970, 1, 1, 0, 0, 0)},
      {"UTC0", -1, at(1969, 12, 31, 23, 59, 59)},
      {"UTC0", 2147483647, at(2038, 1, 19, 3, 14, 7)},
      {"UTC0", 2147483648, at(2038, 1, 19, 3, 14, 8)},
      {"UTC0", 4102444800, at(2100, 1, 1, 0, 0, 0)},
      {"UTC0", 253402300799, at(9999, 12, 31, 23, 59, 59)},
      {"CET-1", 2147483647, at(2038, 1, 19, 4, 14, 7)},  // one hour east
      {"CET-1", 253402297199, at(9999, 12, 31, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // Compared as text so that a failure prints readable dates instead of second counts.
    EXPECT_EQ(formatDefault(localDateTime(c.unixSeconds)), formatDefault(c.expected)) << c.tz << " " << c.unixSeconds;
  }
  // TZ is put back as it was, or removed if it was unset, and tzset makes the C library take up
  // the change for later tests.
  if (saved) ::setenv("TZ", savedTz.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace sf
