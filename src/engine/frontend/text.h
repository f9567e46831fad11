#pragma once
// Text on canvases: glyphs rasterised white by SDL2_ttf on first use into
// the atlas (tinted per vertex), and the layout of a label in its rectangle:
// letters set with the font's kerning (its GPOS pair adjustments, read by
// HarfBuzz), colour markup (markup.h), wrapping at the last space or, for
// CJK, between characters, "\n" breaks, lines centred vertically,
// left/center/right; an outline and a drop shadow behind the letters where
// the label asks.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/frontend/atlas.h"
#include "engine/frontend/ui_layout.h"

typedef struct _TTF_Font TTF_Font;
typedef struct hb_font_t hb_font_t;

namespace sf {
class Text;
}

namespace sf::frontend {

struct Vertex;

class TextPainter {
 public:
  TextPainter() = default;
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Opens the font; a missing font is logged once and text is then not drawn.
  void open(const std::string& fontPath);
  bool loaded() const { return font_ != nullptr; }

  // Adds the quads of `text` laid out in `node`'s rectangle; `ppu` is the
  // canvas' pixels per unit (1 for a world canvas).
  void emit(Atlas& atlas, std::vector<Vertex>& out, const UiNode& node, const Text& text, float ppu);

  // The font's kerning between `left` and `right` set side by side, in ems
  // (negative: closer); 0 without a font or when the font has none for them.
  float kerning(char32_t left, char32_t right);

 private:
  // The glyph of `cp` at `px` pixels; with `outline` > 0, the glyph grown by
  // that many pixels all round (the letter and its ring as one shape).
  const Atlas::Glyph* glyph(Atlas& atlas, char32_t cp, int px, int outline = 0);
  void setSize(int px);

  TTF_Font* font_ = nullptr;
  int fontPx_ = 0;
  // The same face for HarfBuzz, which reads the kerning the font keeps in its
  // GPOS table (SDL_ttf's own kerning reads only the old kern table, which
  // this font has not); each pair is shaped once and kept.
  hb_font_t* shaper_ = nullptr;
  float unitsPerEm_ = 1.0f;
  std::unordered_map<std::uint64_t, float> kerning_;
};

}  // namespace sf::frontend
