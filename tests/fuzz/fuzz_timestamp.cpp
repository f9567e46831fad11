// Time stamps: every pattern the game reads ("M/d/yyyy H:m:s" for
// TheLastRunTime, "yyyy/M/d H:m:s" for EndTime, "YYYY-MM-DD HH:MM:SS" on the
// command line and in scripts) and writes (those two and the log's
// "yyyy-MM-dd HH:mm:ss"). Oracles: a parsed stamp formats and parses back to
// the same moment; any moment, formatted, parses back to itself; arithmetic
// on moments stays within the calendar.

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/datetime.h"
#include "fuzz_support.h"

namespace {

using sf::DateTime;
using sf::fuzz::check;

// The first and last moments a DateTime holds.
const DateTime kFirst = DateTime::fromFields(1, 1, 1, 0, 0, 0);
const DateTime kLast = DateTime::fromFields(9999, 12, 31, 23, 59, 59);

void roundTrip(const DateTime& t, const std::string& from) {
  check(t >= kFirst && t <= kLast, "moment outside the calendar from " + from);
  check(sf::parseMdy(sf::formatMdy(t)) == t, "M/d/yyyy does not read back: " + sf::formatMdy(t));
  check(sf::parseYmd(sf::formatYmd(t)) == t, "yyyy/M/d does not read back: " + sf::formatYmd(t));
  check(sf::parseIso(sf::formatDefault(t)) == t, "yyyy-MM-dd does not read back: " + sf::formatDefault(t));
  check(DateTime::tryFromFields(t.year(), t.month(), t.day(), t.hour(), t.minute(), t.second()) == t,
        "fields do not rebuild the moment from " + from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = sf::fuzz::text(data, size);
  for (auto parse : {&sf::parseMdy, &sf::parseYmd, &sf::parseIso}) {
    if (auto t = parse(text)) roundTrip(*t, text);
  }

  // The same bytes as numbers: a moment anywhere (the clamp is the format's)
  // and a real number of seconds or minutes to move it by.
  std::int64_t raw = 0;
  double delta = 0.0;
  std::memcpy(&raw, data, std::min(size, sizeof raw));
  if (size > sizeof raw) std::memcpy(&delta, data + sizeof raw, std::min(size - sizeof raw, sizeof delta));
  DateTime any;
  any.seconds = raw;
  const DateTime clamped = any.plusSeconds(0);
  roundTrip(clamped, "seconds " + std::to_string(raw));
  check(sf::parseMdy(sf::formatMdy(any)) == clamped, "a moment out of range does not format as its clamp");
  for (const DateTime& moved : {clamped.plusSecondsReal(delta), clamped.plusMinutes(delta), clamped.plusSeconds(raw)}) {
    roundTrip(moved, "a moved moment");
    const std::int64_t whole = sf::minutesBetween(clamped, moved);
    check(whole == -sf::minutesBetween(moved, clamped), "minutes between are not antisymmetric");
  }
  return 0;
}
