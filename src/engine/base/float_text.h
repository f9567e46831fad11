#pragma once
// Number text as the game shows it: floats in general format with at most 7
// significant digits, no trailing zeros and no trailing decimal point
// (12.3, 1000, 0.1, 1E+07, -3.5, 1.234568E-05); integers plain decimal.

#include <cstdint>
#include <string>

namespace sf {

// General format, at most 7 significant digits: fixed notation when the
// decimal exponent of the rounded value is in [-4, 7) (0.0001, 1234567),
// otherwise scientific "1.5E+07", "1E-05" with a sign and at least two
// exponent digits. The decimal separator is always '.'. NaN -> "NaN", infinities ->
// "Infinity" / "-Infinity". Negative zero -> "-0".
std::string floatText(float value);
std::string intText(std::int64_t value);

}  // namespace sf
