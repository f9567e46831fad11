#pragma once
// Local calendar time without a time zone, exact to the second, from
// 0001-01-01 00:00:00 on. Stored as whole seconds since that moment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

struct DateTime {
  // Seconds since 0001-01-01 00:00:00 (proleptic Gregorian calendar).
  std::int64_t seconds = 0;

  // Fields out of range are clamped one by one (year into 1..9999, then the
  // month, the day within that month, the hour, minute and second).
  static DateTime fromFields(int year, int month, int day, int hour, int minute, int second);
  // Nullopt when a field is out of range (month 13, 30 February, hour 24, ...)
  // or the year is outside 1..9999.
  static std::optional<DateTime> tryFromFields(int year, int month, int day, int hour, int minute, int second);

  // The calendar fields of `seconds`: year 1..9999, month 1..12, day 1..31
  // (within that month), hour 0..23, minute and second 0..59.
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;

  DateTime plusSeconds(std::int64_t s) const;  // clamps to 0001-01-01 .. 9999-12-31 23:59:59
  // Adds `minutes` (a real number) as whole seconds, truncated toward zero;
  // NaN adds nothing; clamped like plusSeconds.
  DateTime plusMinutes(double minutes) const;
  // Adds a real number of seconds: whole seconds, truncated toward zero, NaN
  // adds nothing, clamped like plusSeconds.
  DateTime plusSecondsReal(double s) const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// Whole minutes from `from` to `to`, truncated toward zero (negative when `to`
// is earlier).
std::int64_t minutesBetween(const DateTime& from, const DateTime& to);
// Exact difference in minutes as a double (seconds / 60; negative when `to`
// is earlier).
double totalMinutesBetween(const DateTime& from, const DateTime& to);

// "M/d/yyyy H:m:s": 3/3/2024 14:5:9 (no leading zeros, four-digit year).
std::string formatMdy(const DateTime& t);
// The same text into a caller's buffer (no allocation); returns it.
struct StampText {
  char text[48];
  std::size_t size;
  std::string_view view() const { return {text, size}; }
};
StampText formatMdyText(const DateTime& t);
// "yyyy/M/d H:m:s": 2024/3/3 14:5:9.
std::string formatYmd(const DateTime& t);
// The default text form used in log lines: "yyyy-MM-dd HH:mm:ss" with zeros.
std::string formatDefault(const DateTime& t);
// The same in a fixed buffer (nothing allocated).
StampText formatDefaultText(const DateTime& t);

// Exact parse of "M/d/yyyy H:m:s": M, d, H, m and s are one or two digits,
// yyyy exactly four digits, one space between date and time, nothing before or
// after. Nullopt on anything else, including impossible dates.
std::optional<DateTime> parseMdy(std::string_view text);
// Exact parse of "yyyy/M/d H:m:s", same rules.
std::optional<DateTime> parseYmd(std::string_view text);
// Exact parse of "YYYY-MM-DD HH:MM:SS" (two-digit fields), as the command line
// and scripts give it.
std::optional<DateTime> parseIso(std::string_view text);

// The wall clock. The game reads the time only through this interface so that
// tests and the headless driver can set it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
};

// The local calendar time (the machine's time zone) of a moment given in
// seconds since 1970-01-01 00:00:00 UTC, the system clock's count; the epoch
// itself where the C library cannot convert it. Works past January 2038 on
// every build: time_t is 64 bits everywhere, on 32-bit ARM too.
DateTime localDateTime(std::int64_t unixSeconds);

// The machine's local time.
class SystemClock final : public Clock {
 public:
  DateTime now() const override;
};

// A clock that starts at a given moment and advances only when told.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(DateTime start) : now_(start) {}
  // The start (or the last set) plus the seconds advanced since, truncated to
  // whole seconds.
  DateTime now() const override { return now_.plusSecondsReal(elapsed_); }
  // Jumps to `t`; what was advanced so far is forgotten.
  void set(DateTime t) {
    now_ = t;
    elapsed_ = 0.0;
  }
  // Moves on by `s` seconds; fractions add up across calls (frame times of
  // 1/60 s make a whole second every sixty frames).
  void advanceSeconds(double s) { elapsed_ += s; }
  // Moves on by `m` minutes, whole seconds truncated, at once.
  void advanceMinutes(double m) { now_ = now_.plusMinutes(m); }

 private:
  DateTime now_;
  double elapsed_ = 0.0;
};

// The clock the game reads. Defaults to the system clock.
Clock& clock();
// Replaces the game's clock; nullptr restores the system clock. The caller
// keeps ownership.
void setClock(Clock* clock);

}  // namespace sf
