#include "engine/base/datetime.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace sf {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::int64_t kSecondsPerDay = 86400;
// 0001-01-01 is this many days before 1970-01-01.
constexpr std::int64_t kDaysBeforeUnixEpoch = 719162;
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

std::int64_t daysFromCivil(int year, int month, int day) {
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  return static_cast<std::int64_t>(sys_days{ymd}.time_since_epoch().count()) + kDaysBeforeUnixEpoch;
}

// Latest representable moment: 9999-12-31 23:59:59.
const std::int64_t kMaxSeconds = daysFromCivil(kMaxYear, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;

std::int64_t clampSeconds(std::int64_t s) { return std::clamp<std::int64_t>(s, 0, kMaxSeconds); }

struct Fields {
  int year, month, day, hour, minute, second;
};

Fields fieldsOf(std::int64_t rawSeconds) {
  const std::int64_t s = clampSeconds(rawSeconds);
  const std::int64_t dayNumber = s / kSecondsPerDay;
  const std::int64_t secondOfDay = s % kSecondsPerDay;
  const std::chrono::year_month_day ymd{sys_days{days{static_cast<days::rep>(dayNumber - kDaysBeforeUnixEpoch)}}};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(secondOfDay / 3600),
          static_cast<int>(secondOfDay / 60 % 60),
          static_cast<int>(secondOfDay % 60)};
}

int daysInMonth(int year, int month) {
  const std::chrono::year_month_day_last last{std::chrono::year{year} /
                                              std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Reads a run of ASCII digits of length [minDigits, maxDigits] at `pos`.
bool readNumber(std::string_view text, std::size_t& pos, int minDigits, int maxDigits, int& out) {
  int value = 0;
  int count = 0;
  while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  // A further digit means the field is too long.
  if (count < minDigits || (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')) return false;
  out = value;
  return true;
}

bool readChar(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Turns a real number of seconds into whole seconds, truncated toward zero and
// limited to what a DateTime can move by. NaN counts as no time at all.
std::int64_t wholeSeconds(double s) {
  if (std::isnan(s)) return 0;
  // A value within a billionth of a whole second is taken as that second, so
  // that 0.7 minutes is 42 seconds and not 41.
  const double nearest = std::nearbyint(s);
  if (std::fabs(s - nearest) <= 1e-9 * std::max(1.0, std::fabs(s))) s = nearest;
  const double limit = static_cast<double>(kMaxSeconds) + 1.0;
  if (s >= limit) return kMaxSeconds + 1;
  if (s <= -limit) return -(kMaxSeconds + 1);
  return static_cast<std::int64_t>(std::trunc(s));
}

}  // namespace

std::optional<DateTime> DateTime::tryFromFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  if (day > daysInMonth(year, month)) return std::nullopt;
  DateTime t;
  t.seconds =
      daysFromCivil(year, month, day) * kSecondsPerDay + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  return t;
}

DateTime DateTime::fromFields(int year, int month, int day, int hour, int minute, int second) {
  // Out-of-range fields are clamped into range, one by one.
  year = std::clamp(year, kMinYear, kMaxYear);
  month = std::clamp(month, 1, 12);
  day = std::clamp(day, 1, daysInMonth(year, month));
  return *tryFromFields(year, month, day, std::clamp(hour, 0, 23), std::clamp(minute, 0, 59),
                        std::clamp(second, 0, 59));
}

int DateTime::year() const { return fieldsOf(seconds).year; }
int DateTime::month() const { return fieldsOf(seconds).month; }
int DateTime::day() const { return fieldsOf(seconds).day; }
int DateTime::hour() const { return fieldsOf(seconds).hour; }
int DateTime::minute() const { return fieldsOf(seconds).minute; }
int DateTime::second() const { return fieldsOf(seconds).second; }

DateTime DateTime::plusSeconds(std::int64_t s) const {
  const std::int64_t base = clampSeconds(seconds);
  DateTime t;
  if (s > kMaxSeconds - base) t.seconds = kMaxSeconds;
  else if (s < -base) t.seconds = 0;
  else t.seconds = base + s;
  return t;
}

DateTime DateTime::plusMinutes(double minutes) const { return plusSecondsReal(minutes * 60.0); }

DateTime DateTime::plusSecondsReal(double s) const { return plusSeconds(wholeSeconds(s)); }

std::int64_t minutesBetween(const DateTime& from, const DateTime& to) {
  // Both lie within the representable range, so the difference cannot overflow;
  // integer division truncates toward zero.
  return (clampSeconds(to.seconds) - clampSeconds(from.seconds)) / 60;
}

double totalMinutesBetween(const DateTime& from, const DateTime& to) {
  return static_cast<double>(clampSeconds(to.seconds) - clampSeconds(from.seconds)) / 60.0;
}

std::string formatMdy(const DateTime& t) {
  const Fields f = fieldsOf(t.seconds);
  return fmt::format("{}/{}/{:04} {}:{}:{}", f.month, f.day, f.year, f.hour, f.minute, f.second);
}

StampText formatMdyText(const DateTime& t) {
  const Fields f = fieldsOf(t.seconds);
  StampText out{};
  auto r = fmt::format_to_n(out.text, sizeof(out.text), "{}/{}/{:04} {}:{}:{}", f.month, f.day, f.year, f.hour,
                            f.minute, f.second);
  out.size = std::min(r.size, sizeof(out.text));
  return out;
}

std::string formatYmd(const DateTime& t) {
  const Fields f = fieldsOf(t.seconds);
  return fmt::format("{:04}/{}/{} {}:{}:{}", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string formatDefault(const DateTime& t) { return std::string(formatDefaultText(t).view()); }

StampText formatDefaultText(const DateTime& t) {
  const Fields f = fieldsOf(t.seconds);
  StampText out{};
  auto r = fmt::format_to_n(out.text, sizeof(out.text), "{:04}-{:02}-{:02} {:02}:{:02}:{:02}", f.year, f.month, f.day,
                            f.hour, f.minute, f.second);
  out.size = std::min(r.size, sizeof(out.text));
  return out;
}

namespace {
// One field of a stamp pattern: which value, its digit counts, and the
// separator that follows it ('\0' for the last field).
struct StampField {
  int* value;
  int minDigits, maxDigits;
  char separator;
};

// Reads exactly the pattern's fields and separators, nothing before or after.
template <std::size_t N>
std::optional<DateTime> parseStamp(std::string_view text, const StampField (&fields)[N], const int (&ymdhms)[6]) {
  std::size_t p = 0;
  for (const StampField& f : fields) {
    if (!readNumber(text, p, f.minDigits, f.maxDigits, *f.value)) return std::nullopt;
    if (f.separator && !readChar(text, p, f.separator)) return std::nullopt;
  }
  if (p != text.size()) return std::nullopt;
  return DateTime::tryFromFields(ymdhms[0], ymdhms[1], ymdhms[2], ymdhms[3], ymdhms[4], ymdhms[5]);
}
}  // namespace

std::optional<DateTime> parseMdy(std::string_view text) {
  int v[6] = {};  // year, month, day, hour, minute, second
  const StampField f[] = {{&v[1], 1, 2, '/'}, {&v[2], 1, 2, '/'}, {&v[0], 4, 4, ' '},
                          {&v[3], 1, 2, ':'}, {&v[4], 1, 2, ':'}, {&v[5], 1, 2, '\0'}};
  return parseStamp(text, f, v);
}

std::optional<DateTime> parseYmd(std::string_view text) {
  int v[6] = {};
  const StampField f[] = {{&v[0], 4, 4, '/'}, {&v[1], 1, 2, '/'}, {&v[2], 1, 2, ' '},
                          {&v[3], 1, 2, ':'}, {&v[4], 1, 2, ':'}, {&v[5], 1, 2, '\0'}};
  return parseStamp(text, f, v);
}

std::optional<DateTime> parseIso(std::string_view text) {
  int v[6] = {};
  const StampField f[] = {{&v[0], 4, 4, '-'}, {&v[1], 2, 2, '-'}, {&v[2], 2, 2, ' '},
                          {&v[3], 2, 2, ':'}, {&v[4], 2, 2, ':'}, {&v[5], 2, 2, '\0'}};
  return parseStamp(text, f, v);
}

// 32-bit ARM builds ask glibc for 64-bit time (_TIME_BITS=64, see
// cmake/toolchains/armhf.cmake); a build without it would stop in 2038.
static_assert(sizeof(std::time_t) >= 8, "time_t must hold dates past 2038");

DateTime localDateTime(std::int64_t unixSeconds) {
  const std::time_t raw = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&raw, &local) == nullptr) return DateTime{};
  // A leap second (tm_sec 60) is folded into the last second of its minute.
  return DateTime::fromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              std::min(local.tm_sec, 59));
}

DateTime SystemClock::now() const { return localDateTime(std::time(nullptr)); }

namespace {
Clock* g_clock = nullptr;
}

Clock& clock() {
  static SystemClock system;
  return g_clock != nullptr ? *g_clock : system;
}

void setClock(Clock* c) { g_clock = c; }

}  // namespace sf
