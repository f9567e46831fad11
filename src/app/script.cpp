/*
 * Turns script text into a list of timed commands, one for each line that is neither blank nor a
 * comment. parseScript() trims a line, splitWords() cuts it into words, and a chain of command
 * names checks the arguments and fills the fields that command uses. The first bad line ends the
 * parse, and the commands read before it are dropped. Commands come back in file order; their
 * times are not sorted or compared with each other.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/base/one_line.h"

namespace sf::cli {

namespace {

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// Splits on blanks; a "double-quoted" word may hold blanks.
bool splitWords(const std::string& s, std::vector<std::string>& out, std::string& why) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    if (s[i] == '"') {
      // A quote is special only at the start of a word; there is no escape for a quote inside one.
      // An empty pair "" gives an empty word, so commands must allow for empty arguments.
      auto end = s.find('"', i + 1);
      if (end == std::string::npos) {
        why = "unclosed quote";
        return false;
      }
      out.push_back(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
      out.push_back(s.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // from_chars reads a minus sign but refuses a plus, so the plus is stepped over first.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  // The whole word must be used up, so "5x" fails. from_chars also accepts "inf" and "nan", which
  // isfinite turns away.
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool parseBool(const std::string& s, bool& out) {
  if (s == "true") out = true;
  else if (s == "false") out = false;
  else return false;
  return true;
}

}  // namespace

std::optional<std::vector<ScriptCommand>> parseScript(const std::string& text, ScriptError* error) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Reads lineNo by reference, so the error carries the line being parsed at that moment.
  auto fail = [&](const std::string& m) {
    if (error) *error = {lineNo, oneLineText(m)};
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = trim(raw);
    // A # counts only at the start of a line; after a command it is an ordinary argument, so "0.5
    // tap # x" fails.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> w;
    std::string why;
    if (!splitWords(line, w, why)) return fail(why);
    if (w.size() < 2) return fail("expected SECONDS COMMAND [ARGS]");
    ScriptCommand c;
    c.line = lineNo;
    if (!parseNumber(w[0], c.seconds) || c.seconds < 0) return fail("bad time \"" + w[0] + "\"");
    const std::string& cmd = w[1];
    std::size_t nargs = w.size() - 2;
    auto want = [&](std::size_t n) { return nargs == n; };
    if (cmd == "tap") {
      if (!want(0)) return fail("tap takes no arguments");
      c.kind = ScriptCommand::Kind::Tap;
    } else if (cmd == "key") {
      // isalnum is undefined for negative values other than EOF, hence the cast before testing a
      // char.
      if (!want(1) || w[2].size() != 1 || !std::isalnum(static_cast<unsigned char>(w[2][0])))
        return fail("key takes one letter or digit");
      c.kind = ScriptCommand::Kind::Key;
      c.key = w[2][0];
    } else if (cmd == "click") {
      if (!want(1)) return fail("click takes one object name");
      c.kind = ScriptCommand::Kind::Click;
      c.name = w[2];
    } else if (cmd == "pause" || cmd == "focus") {
      if (!want(1) || !parseBool(w[2], c.flag)) return fail(cmd + " takes true or false");
      c.kind = cmd == "pause" ? ScriptCommand::Kind::Pause : ScriptCommand::Kind::Focus;
    } else if (cmd == "quit") {
      if (!want(0)) return fail("quit takes no arguments");
      c.kind = ScriptCommand::Kind::Quit;
    } else if (cmd == "clock") {
      if (!want(1)) return fail("clock takes +MINUTES or \"YYYY-MM-DD HH:MM:SS\"");
      c.kind = ScriptCommand::Kind::Clock;
      const std::string& a = w[2];
      double minutes = 0;
      // "+60" is parsed as "60" and "-60" as it stands. Text without a sign, or with one but no
      // valid number after it, goes on to parseIso().
      if ((a[0] == '+' || a[0] == '-') && parseNumber(a[0] == '-' ? a : a.substr(1), minutes)) {
        c.minutes = minutes;
      } else if (auto t = parseIso(a)) {
        c.moment = *t;
      } else {
        return fail("clock takes +MINUTES or \"YYYY-MM-DD HH:MM:SS\", not \"" + a + "\"");
      }
    } else if (cmd == "timescale") {
      double x = 0;
      // parseNumber() has already refused NaN, which would pass both range comparisons.
      if (!want(1) || !parseNumber(w[2], x) || x < 0 || x > 100) return fail("timescale takes a number from 0 to 100");
      c.kind = ScriptCommand::Kind::TimeScale;
      c.timeScale = static_cast<float>(x);
    } else if (cmd == "capture") {
      if (!want(1) || w[2].empty()) return fail("capture takes the path of a PNG file");
      c.kind = ScriptCommand::Kind::Capture;
      c.name = w[2];
    } else if (cmd == "dump") {
      // Any number of names is accepted, none included; the size check above makes begin() + 2
      // valid.
      c.kind = ScriptCommand::Kind::Dump;
      c.names.assign(w.begin() + 2, w.end());
    } else {
      return fail("unknown command \"" + cmd + "\"");
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace sf::cli
