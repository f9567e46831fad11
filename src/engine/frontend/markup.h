#pragma once
// Colour markup of text labels: <color=#RRGGBB>...</color> and
// <color=#RRGGBBAA>...</color>, nested with a stack. Parsing splits the text
// into runs of one colour; the tags themselves are not shown.
//  - A close tag with no open tag is dropped.
//  - An open tag never closed colours the text up to its end.
//  - Anything that is not a well-formed tag (bad hex digits, wrong length,
//    missing '>') is shown as written.
//  - Runs split only at tags, so a multi-byte UTF-8 sequence is never cut.
// A tag's colour replaces the label's red, green and blue; its alpha is
// multiplied by the label's alpha, so fading a label fades its coloured runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace sf::frontend {

struct TextRun {
  std::string text;
  Color color;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

std::vector<TextRun> parseColorMarkup(std::string_view text, Color base);

// Decodes one UTF-8 code point at `i` and advances `i`. Malformed or cut
// sequences give U+FFFD and advance by one byte, so any input terminates.
char32_t nextCodePoint(std::string_view s, std::size_t& i);

}  // namespace sf::frontend
