/*
 * Splits a tagged label into runs of one colour in a single left-to-right pass, and decodes UTF-8
 * one code point at a time. The parser tests for a tag at each '<', keeps the open colours on a
 * stack and gathers text in a buffer that is emitted before the colour changes. Whatever fails as
 * a tag falls through as plain text.
 */
#include "engine/frontend/markup.h"

namespace sf::frontend {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII case in s only, so prefix must be lower case. at must not exceed s.size(), or the
// unsigned subtraction wraps.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    char a = s[at + k];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[k]) return false;
  }
  return true;
}

// "<color=#RRGGBB[AA]>" at `at`: its length and colour, or 0.
std::size_t openTag(std::string_view s, std::size_t at, Color base, Color& out) {
  constexpr std::string_view kOpen = "<color=";
  if (!startsWithNoCase(s, at, kOpen)) return 0;
  std::size_t i = at + kOpen.size();
  bool quoted = i < s.size() && s[i] == '"';
  if (quoted) ++i;
  if (i >= s.size() || s[i] != '#') return 0;
  ++i;
  std::size_t digits = 0;
  while (i + digits < s.size() && hexValue(s[i + digits]) >= 0) ++digits;
  if (digits != 6 && digits != 8) return 0;
  // Two hex digits make one channel: in #FF8000, byte(1) reads 8 and 0, giving 8 * 16 + 0 = 128,
  // and 128 / 255 is about 0.502.
  auto byte = [&](std::size_t k) {
    return static_cast<float>(hexValue(s[i + 2 * k]) * 16 + hexValue(s[i + 2 * k + 1])) / 255.0f;
  };
  Color c{byte(0), byte(1), byte(2), digits == 8 ? byte(3) : 1.0f};
  i += digits;
  if (quoted) {
    if (i >= s.size() || s[i] != '"') return 0;
    ++i;
  }
  if (i >= s.size() || s[i] != '>') return 0;
  c.a *= base.a;
  out = c;
  return i + 1 - at;
}

}  // namespace

std::vector<TextRun> parseColorMarkup(std::string_view text, Color base) {
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  std::string current;
  auto colorNow = [&] { return stack.empty() ? base : stack.back(); };
  auto flush = [&] {
    if (current.empty()) return;
    Color c = colorNow();
    // Joins equal neighbours, so a tag that leaves the colour unchanged does not start a new run.
    if (!runs.empty() && runs.back().color == c) runs.back().text += current;
    else runs.push_back({current, c});
    current.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      Color c;
      if (std::size_t n = openTag(text, i, base, c)) {
        // Flush before the push: the buffered text belongs to the colour in force until this tag.
        flush();
        stack.push_back(c);
        i += n;
        continue;
      }
      if (startsWithNoCase(text, i, "</color>")) {
        flush();
        if (!stack.empty()) stack.pop_back();
        i += 8;
        continue;
      }
    }
    current += text[i];
    ++i;
  }
  flush();
  return runs;
}

// i must be below s.size(), since the first byte is read unchecked.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = 0;
  char32_t cp = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (s.size() - i < static_cast<std::size_t>(len)) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by sequence length: the bytes C0 80 decode to 0 with len 2, below 0x80, so
  // they are refused.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

}  // namespace sf::frontend
