#include "engine/base/float_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace sf {

std::string floatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // General format with seven significant digits: fixed notation when the
  // decimal exponent is in [-4, 7), scientific otherwise; trailing zeros and a
  // trailing point are dropped. to_chars does not depend on the C locale.
  char buf[48];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  if (res.ec != std::errc{}) return "NaN";  // cannot happen with this buffer size
  std::string text(buf, res.ptr);
  const auto e = text.find('e');
  if (e != std::string::npos) text[e] = 'E';  // exponent already has a sign and two digits at least
  return text;
}

std::string intText(std::int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace sf
