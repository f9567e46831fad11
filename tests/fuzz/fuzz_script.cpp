// Headless scripts: any text is either a list of commands whose values are
// all in range, or refused with one message and the number of a line of the
// text. The clock commands are then applied to a session clock, as the
// driver does, so that no value they carry can overflow it.

#include <algorithm>
#include <cmath>
#include <string>

#include "app/script.h"
#include "app/session.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using sf::fuzz::check;
  const std::string text = sf::fuzz::text(data, size);
  sf::cli::ScriptError error{0, ""};
  const auto script = sf::cli::parseScript(text, &error);
  if (!script) {
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    check(error.line >= 1 && error.line <= lines, "error line out of the text: " + std::to_string(error.line));
    sf::fuzz::checkOneLine(error.message, "script error");
    return 0;
  }
  sf::cli::SessionClock clock(sf::DateTime::fromFields(2024, 3, 3, 14, 5, 9));
  int lastLine = 0;
  for (const sf::cli::ScriptCommand& c : *script) {
    check(std::isfinite(c.seconds) && c.seconds >= 0.0, "command time out of range");
    check(c.line > lastLine, "commands out of line order");
    lastLine = c.line;
    using K = sf::cli::ScriptCommand::Kind;
    switch (c.kind) {
      case K::TimeScale:
        check(std::isfinite(c.timeScale) && c.timeScale >= 0.0f && c.timeScale <= 100.0f, "time scale out of range");
        break;
      case K::Clock:
        check(c.minutes.has_value() != c.moment.has_value(), "clock command with neither or both forms");
        if (c.minutes) {
          check(std::isfinite(*c.minutes), "clock minutes not finite");
          clock.moveMinutes(*c.minutes);
        } else {
          clock.setNow(*c.moment);
        }
        // The stamps the game writes from this clock read back as the same moment.
        check(sf::parseMdy(sf::formatMdy(clock.now())) == clock.now(), "clock stamp does not read back");
        break;
      case K::Key:
        check(std::isalnum(static_cast<unsigned char>(c.key)) != 0, "key is not a letter or digit");
        break;
      default:
        break;
    }
  }
  return 0;
}
