#include "engine/frontend/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <hb.h>

#include "engine/base/log.h"
#include "engine/core/ui.h"
#include "engine/frontend/markup.h"
#include "engine/frontend/render_context.h"

namespace sf::frontend {

TextPainter::~TextPainter() {
  if (font_) TTF_CloseFont(font_);
  if (shaper_) hb_font_destroy(shaper_);
}

void TextPainter::open(const std::string& fontPath) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::warning(std::string("Text: SDL_ttf does not start: ") + TTF_GetError());
    return;
  }
  font_ = TTF_OpenFont(fontPath.c_str(), 32);
  fontPx_ = 32;
  if (!font_) {
    Log::warning("Text: cannot open the font " + fontPath + ": " + TTF_GetError());
    return;
  }
  // SDL_ttf opened the file's first face; HarfBuzz reads the same one.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(fontPath.c_str());
  if (!blob) {
    Log::warning("Text: HarfBuzz cannot read the font " + fontPath + ": letters are set without kerning");
    return;
  }
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  unitsPerEm_ = static_cast<float>(std::max(1u, hb_face_get_upem(face)));
  shaper_ = hb_font_create(face);  // scaled in font units
  hb_face_destroy(face);
}

float TextPainter::kerning(char32_t left, char32_t right) {
  if (!shaper_) return 0.0f;
  const std::uint64_t key = static_cast<std::uint64_t>(left) << 32 | static_cast<std::uint64_t>(right);
  if (auto it = kerning_.find(key); it != kerning_.end()) return it->second;
  // The pair shaped as the font sets it: the first letter's advance there
  // less its own is the kerning between them. A pair the font joins into
  // one glyph (a ligature) is drawn letter by letter here, so it gets none.
  hb_buffer_t* buffer = hb_buffer_create();
  const std::uint32_t pair[2] = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right)};
  hb_buffer_add_utf32(buffer, pair, 2, 0, 2);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(shaper_, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
  float ems = 0.0f;
  if (count == 2 && HB_DIRECTION_IS_FORWARD(hb_buffer_get_direction(buffer))) {
    const hb_position_t own = hb_font_get_glyph_h_advance(shaper_, info[0].codepoint);
    ems = static_cast<float>(pos[0].x_advance - own) / unitsPerEm_;
  }
  hb_buffer_destroy(buffer);
  if (kerning_.size() >= 65536) kerning_.clear();  // a bound for texts without end (counters are few pairs)
  kerning_.emplace(key, ems);
  return ems;
}

void TextPainter::setSize(int px) {
  // Changing the size makes SDL_ttf drop its cached glyphs, so an unchanged size is skipped.
  // Callers check font_ first.
  if (fontPx_ == px) return;
  TTF_SetFontSize(font_, px);
  fontPx_ = px;
}

// Returns null without a font, when the atlas is full or when the glyph finds no place; emit then
// draws nothing for that letter. Each outline width is a separate atlas entry.
const Atlas::Glyph* TextPainter::glyph(Atlas& atlas, char32_t cp, int px, int outline) {
  Atlas::GlyphKey key{cp, px, outline};
  if (const Atlas::Glyph* g = atlas.findGlyph(key)) return g;
  if (!font_ || atlas.full()) return nullptr;
  setSize(px);
  // SDL_ttf draws the outline as the letter grown by that many pixels, on a
  // surface that is as much larger on every side.
  TTF_SetFontOutline(font_, outline);
  Uint32 ch = cp;
  // The entry is still stored under the character asked for, so the font is not queried again for
  // it.
  if (!TTF_GlyphIsProvided32(font_, ch)) ch = U'?';
  Atlas::Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0;
  TTF_GlyphMetrics32(font_, ch, &minx, &maxx, &miny, &maxy, &g.advance);
  SDL_Surface* s = nullptr;
  // Blanks keep their advance but take no room in the atlas.
  if (cp != U' ' && cp != U'\t') s = TTF_RenderGlyph32_Blended(font_, ch, SDL_Color{255, 255, 255, 255});
  if (s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (rgba) {
      // Only the part that shows is kept: the covered pixels and one clear
      // pixel round them, so that filtering at its edges reads what it read
      // in the whole picture. The rest is clear and would only cost the
      // rasteriser its blending (a large title's letters are mostly clear).
      SDL_LockSurface(rgba);
      auto alpha = [&](int x, int y) {
        // Rows are stepped by pitch, which may exceed four bytes times the width. RGBA32 fixes the
        // byte order on any platform, so alpha is the fourth byte.
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * rgba->pitch + static_cast<std::ptrdiff_t>(x) * 4 + 3;
        return static_cast<const std::uint8_t*>(rgba->pixels)[at];
      };
      // The bounds start inside out; if no pixel is covered, x1 stays -1 and the glyph is stored
      // with its advance alone.
      int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
      for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
          if (alpha(x, y) > 0) {
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      bool placed = true;
      if (x1 >= 0) {
        // Covered columns 3 to 9 of a 14 wide surface become 2 to 10, so w is 9 and g.left is 2.
        // emit adds left and top back to put the cropped part where it was.
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        x1 = std::min(rgba->w - 1, x1 + 1), y1 = std::min(rgba->h - 1, y1 + 1);
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            std::size_t o =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            pixels[o] = pixels[o + 1] = pixels[o + 2] = 255;  // white, with the glyph's coverage as alpha
            pixels[o + 3] = alpha(x0 + x, y0 + y);
          }
        placed = atlas.place(w, h, pixels.data(), g.rect);
        g.left = x0;
        g.top = y0;
      }
      SDL_UnlockSurface(rgba);
      SDL_FreeSurface(rgba);
      // Nothing is stored on failure, so a later call can try again once the atlas has room.
      if (!placed) {
        TTF_SetFontOutline(font_, 0);
        return nullptr;
      }
    }
  }
  TTF_SetFontOutline(font_, 0);
  return &atlas.addGlyph(key, g);
}

void TextPainter::emit(Atlas& atlas, std::vector<Vertex>& out, const UiNode& node, const Text& text, float ppu) {
  if (!font_ || text.text.empty() || !(text.color.a > 0.0f)) return;
  float scale = node.toCanvas.meanScale();
  float wanted = text.fontSize * ppu * scale;
  if (!std::isfinite(wanted) || wanted < 3.0f) return;
  int px = static_cast<int>(std::lround(std::min(wanted, 160.0f)));
  if (px > 24) px = (px + 1) / 2 * 2;  // fewer sizes while a label is scaled
  // Label units per glyph pixel.
  float k = text.fontSize / static_cast<float>(px);
  setSize(px);
  float lineSkip = static_cast<float>(TTF_FontLineSkip(font_)) * k;

  // Each letter's advance and the font's kerning between it and the letter
  // before it on its line (none for a line's first).
  struct Placed {
    char32_t cp;
    Color color;
    float advance;
    float kern;
  };
  auto lineWidth = [](const std::vector<Placed>& line) {
    float w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) w += line[i].advance + (i > 0 ? line[i].kern : 0.0f);
    return w;
  };
  std::vector<std::vector<Placed>> lines(1);
  float maxWidth = node.rectSize.x;
  std::vector<float> widths(1, 0.0f);
  for (const TextRun& run : parseColorMarkup(text.text, text.color)) {
    std::size_t i = 0;
    while (i < run.text.size()) {
      char32_t cp = nextCodePoint(run.text, i);
      if (cp == U'\r') continue;
      if (cp == U'\n') {
        lines.emplace_back();
        widths.push_back(0);
        continue;
      }
      const Atlas::Glyph* g = glyph(atlas, cp, px);
      float adv = g ? static_cast<float>(g->advance) * k : 0.0f;
      auto kernAfter = [&](const std::vector<Placed>& line) {
        return line.empty() ? 0.0f : kerning(line.back().cp, cp) * text.fontSize;
      };
      float kern = kernAfter(lines.back());
      // Wrap at the last space of the line, or before this character.
      if (widths.back() + kern + adv > maxWidth && !lines.back().empty() && cp != U' ') {
        auto& line = lines.back();
        std::size_t cut = line.size();
        for (std::size_t s = line.size(); s > 0; --s)
          if (line[s - 1].cp == U' ') {
            cut = s;
            break;
          }
        std::vector<Placed> rest(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
        line.resize(cut);
        while (!line.empty() && line.back().cp == U' ') line.pop_back();
        widths.back() = lineWidth(line);
        lines.push_back(rest);
        widths.push_back(lineWidth(rest));
        kern = kernAfter(lines.back());
      }
      lines.back().push_back({cp, run.color, adv, kern});
      widths.back() += adv + (lines.back().size() > 1 ? kern : 0.0f);
    }
  }
  float total = lineSkip * static_cast<float>(lines.size());
  float top = node.rectMin.y + node.rectSize.y / 2 + total / 2;  // centred vertically
  // The outline in glyph pixels; a thin one still shows as one pixel.
  const float outlineUnits = std::isfinite(text.outlineWidth) ? std::max(0.0f, text.outlineWidth) : 0.0f;
  const int outline = outlineUnits > 0 && text.outlineColor.a > 0
                          ? std::clamp(static_cast<int>(std::lround(outlineUnits / k)), 1, px / 4 + 1)
                          : 0;
  const bool shadow =
      text.shadowColor.a > 0 && std::isfinite(text.shadowOffset.x) && std::isfinite(text.shadowOffset.y);
  // Layers from the back: the shadow, the outline, the letters.
  auto layer = [&](int grow, Vec2 shift, const Color* tint) {
    const float o = static_cast<float>(grow) * k;
    for (std::size_t li = 0; li < lines.size(); ++li) {
      float x = node.rectMin.x;
      if (text.alignment.find("right") != std::string::npos) x = node.rectMin.x + node.rectSize.x - widths[li];
      else if (text.alignment.find("left") == std::string::npos)
        x = node.rectMin.x + (node.rectSize.x - widths[li]) / 2;
      float lineTop = top - lineSkip * static_cast<float>(li);
      for (std::size_t pi = 0; pi < lines[li].size(); ++pi) {
        const Placed& p = lines[li][pi];
        if (pi > 0) x += p.kern;
        const Atlas::Glyph* g = glyph(atlas, p.cp, px, grow);
        if (g && g->rect.w > 0) {
          const float left = x - o + static_cast<float>(g->left) * k + shift.x;
          const float up = lineTop + o - static_cast<float>(g->top) * k + shift.y;
          Vec2 p0{left, up - static_cast<float>(g->rect.h) * k};
          Vec2 p1{left + static_cast<float>(g->rect.w) * k, up};
          AtlasUv uv = atlas.uv(g->rect);
          Color c = tint ? Color{tint->r, tint->g, tint->b, tint->a * p.color.a} : p.color;
          emitQuad(out, node.toCanvas, p0, p1, {uv.u0, uv.v0}, {uv.u1, uv.v1}, c);
        }
        x += p.advance;
      }
    }
  };
  if (shadow) layer(outline, text.shadowOffset, &text.shadowColor);
  if (outline > 0) layer(outline, {0, 0}, &text.outlineColor);
  layer(0, {0, 0}, nullptr);
}

}  // namespace sf::frontend
