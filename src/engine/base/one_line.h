#pragma once
// Error lines quote what they were given (a file's key, a script's word, a
// flag's value); a control character in it must not break the line or reach
// the terminal as such.

#include <string>
#include <string_view>

namespace sf {

// `text` with every control character (below 0x20, and 0x7f) written as \xNN,
// so that it prints as one line of visible characters. Other bytes are kept.
std::string oneLineText(std::string_view text);

}  // namespace sf
