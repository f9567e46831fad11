/*
 * Checks how colour tags split a label's text into runs and how UTF-8 is decoded one code point at
 * a time. Each table row is parsed with white as the base colour and compared as a whole list, so
 * run count, order, text and colour must all agree.
 */
#include "engine/frontend/markup.h"

#include <gtest/gtest.h>

namespace sf::frontend {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

// The name ends up in the generated test's name, so it must be unique and hold only letters,
// digits and underscores.
struct MarkupCase {
  const char* name;
  const char* text;
  std::vector<TextRun> runs;
};

class ParseColorMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(ParseColorMarkup, SplitsIntoRunsOfOneColour) {
  const MarkupCase& c = GetParam();
  EXPECT_EQ(parseColorMarkup(c.text, kWhite), c.runs);
}

// A malformed tag stays in the text as typed. A stray close disappears and its neighbours join
// into one run, while tags around nothing give no run at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseColorMarkup,
    ::testing::Values(MarkupCase{"plain", "hello", {{"hello", kWhite}}},
                      MarkupCase{"one_run", "a<color=#FF0000>b</color>c", {{"a", kWhite}, {"b", kRed}, {"c", kWhite}}},
                      MarkupCase{"lower_hex_and_alpha", "<color=#0000ff80>x</color>", {{"x", {0, 0, 1, 128.0f / 255}}}},
                      MarkupCase{"nested_inner_wins",
                                 "<color=#FF0000>a<color=#00FF00>b</color>c</color>",
                                 {{"a", kRed}, {"b", {0, 1, 0, 1}}, {"c", kRed}}},
                      MarkupCase{"stray_close_dropped", "a</color>b", {{"ab", kWhite}}},
                      MarkupCase{"unclosed_runs_to_end", "a<color=#FF0000>bc", {{"a", kWhite}, {"bc", kRed}}},
                      MarkupCase{"bad_tag_shown", "<color=#GG0000>x", {{"<color=#GG0000>x", kWhite}}},
                      MarkupCase{"short_hex_shown", "<color=#FFF>x", {{"<color=#FFF>x", kWhite}}},
                      MarkupCase{"cut_tag_shown", "x<color=#FF0000", {{"x<color=#FF0000", kWhite}}},
                      MarkupCase{"empty_wrapped", "<color=#000000></color>", {}},
                      MarkupCase{"multibyte_kept_whole",
                                 "\xe6\x88\xaa<color=#FF0000>\xe5\x9b\xbe</color>",
                                 {{"\xe6\x88\xaa", kWhite}, {"\xe5\x9b\xbe", kRed}}}),
    [](const ::testing::TestParamInfo<MarkupCase>& p) { return std::string(p.param.name); });

TEST(ParseColorMarkupAlpha, TagAlphaIsScaledByTheLabelAlpha) {
  auto runs = parseColorMarkup("<color=#FF000080>x</color>y", {1, 1, 1, 0.5f});
  ASSERT_EQ(runs.size(), 2u);
  // 0x80 is 128, so the alpha is 0.5 * 128 / 255, about 0.251.
  EXPECT_FLOAT_EQ(runs[0].color.a, 0.5f * 128.0f / 255);
  EXPECT_FLOAT_EQ(runs[1].color.a, 0.5f);
}

TEST(NextCodePoint, DecodesAndNeverOverreads) {
  // Sequences of one, two, three and four bytes: i goes 0, 1, 3, 6, 10.
  std::string s = "a\xc3\xa9\xe6\x88\xaa\xf0\x9f\x98\x80";
  std::size_t i = 0;
  EXPECT_EQ(nextCodePoint(s, i), U'a');
  EXPECT_EQ(nextCodePoint(s, i), U'\u00e9');
  EXPECT_EQ(nextCodePoint(s, i), U'\u622a');
  EXPECT_EQ(nextCodePoint(s, i), U'\U0001F600');
  EXPECT_EQ(i, s.size());
  // Cut, stray continuation, overlong and surrogate forms all give U+FFFD and move on.
  for (const std::string& bad : {std::string("\xe6\x88"), std::string("\x80"), std::string("\xc0\xaf"),
                                 std::string("\xed\xa0\x80"), std::string("\xff")}) {
    std::size_t k = 0;
    EXPECT_EQ(nextCodePoint(bad, k), U'\uFFFD') << bad.size();
    // One byte is consumed even from a longer bad sequence, so a loop over broken text still
    // advances.
    EXPECT_EQ(k, 1u);
  }
}

}  // namespace
}  // namespace sf::frontend
