#pragma once
// Text on canvases: glyphs rasterised white by SDL2_ttf on first use into
// the atlas (tinted per vertex), and the layout of a label in its rectangle:
// colour markup (markup.h), wrapping at the last space or, for CJK, between
// characters, "\n" breaks, lines centred vertically, left/center/right;
// an outline and a drop shadow behind the letters where the label asks.

#include <string>
#include <vector>

#include "engine/frontend/atlas.h"
#include "engine/frontend/ui_layout.h"

typedef struct _TTF_Font TTF_Font;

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

 private:
  // The glyph of `cp` at `px` pixels; with `outline` > 0, the glyph grown by
  // that many pixels all round (the letter and its ring as one shape).
  const Atlas::Glyph* glyph(Atlas& atlas, char32_t cp, int px, int outline = 0);
  void setSize(int px);

  TTF_Font* font_ = nullptr;
  int fontPx_ = 0;
};

}  // namespace sf::frontend
