/*
 * Packs pictures and glyph bitmaps into one GL texture and remembers where each went, so later
 * lookups cost a map search. Everything uploaded goes through place(), which fills shelves and
 * raises full_ when the next one no longer fits; startOver() then empties the atlas, sometimes
 * enlarging it. A current GL context is needed, and create() must come before any placing.
 */
#include "engine/frontend/atlas.h"

#include <algorithm>
#include <vector>

#include "engine/base/log.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/sprites.h"

namespace sf::frontend {

using namespace sf::gl;

namespace {
constexpr int kPad = 2;
}

void Atlas::create(int size) {
  size_ = size;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  reset();
}

void Atlas::destroy() {
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
}

// Old pixels stay in the texture, but references from sprite(), findGlyph() and addGlyph() dangle
// once the maps are cleared. The white patch goes first, so it lands at (2, 2).
void Atlas::reset() {
  glyphs_.clear();
  sprites_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
  full_ = false;
  std::vector<std::uint8_t> white(std::size_t{8} * 8 * 4, 255);
  place(8, 8, white.data(), white_);
}

void Atlas::startOver(std::uint64_t frame) {
  const bool soon = startedOver_ && frame - lastStart_ <= kGrowWithin;
  startedOver_ = true;
  lastStart_ = frame;
  if (soon && size_ < kMaxSize) {
    // Doubling 1024 gives 2048, held to 1536. Respecifying the storage discards the old pixels, so
    // the reset() below must follow to forget their places and upload the white patch again.
    size_ = std::min(size_ * 2, kMaxSize);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  reset();
}

bool Atlas::place(int w, int h, const void* rgba, AtlasRect& out) {
  // Larger than the whole texture: refused without setting full_, as emptying the shelves would
  // not make it fit.
  if (w + 2 * kPad > size_ || h + 2 * kPad > size_) return false;
  // At size 1024, pictures 100 wide take 104 each: nine reach 936, and the tenth would end at
  // 1040, so it opens a new shelf below the tallest item of this one.
  if (shelfX_ + w + 2 * kPad > size_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 2 * kPad > size_) {
    full_ = true;
    return false;
  }
  out = {shelfX_ + kPad, shelfY_ + kPad, w, h};
  shelfX_ += w + 2 * kPad;
  shelfH_ = std::max(shelfH_, h + 2 * kPad);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, out.x, out.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return true;
}

const Atlas::Sprite& Atlas::sprite(const std::string& name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  Sprite e;
  std::string error;
  if (auto pic = loadPicture(name, &error)) {
    if (place(pic->width, pic->height, pic->rgba.data(), e.rect)) {
      e.border = pic->border;
      e.found = true;
      const int b = pic->border;
      e.opaqueInside = b > 0 && pic->width > 2 * b && pic->height > 2 * b;
      // Checks the centre plus one pixel round it: 32 wide with border 8 tests columns 7 to 24.
      for (int y = b - 1; e.opaqueInside && y <= pic->height - b; ++y)
        for (int x = b - 1; x <= pic->width - b; ++x)
          if (pic->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pic->width) +
                         static_cast<std::size_t>(x)) *
                            4 +
                        3] != 255) {
            e.opaqueInside = false;
            break;
          }
    }
  } else if (!error.empty()) {
    Log::warning("Renderer: " + error);
  }
  // Failures are stored too, so a missing picture is not loaded or logged again until reset().
  return sprites_.emplace(name, e).first->second;
}

const Atlas::Glyph* Atlas::findGlyph(GlyphKey key) const {
  auto it = glyphs_.find(key);
  return it == glyphs_.end() ? nullptr : &it->second;
}

AtlasUv Atlas::uv(const AtlasRect& r) const {
  float s = static_cast<float>(size_);
  return {static_cast<float>(r.x) / s, static_cast<float>(r.y) / s, static_cast<float>(r.x + r.w) / s,
          static_cast<float>(r.y + r.h) / s};
}

AtlasUv Atlas::uv(const Sprite& e) const { return e.found ? uv(e.rect) : whiteUv(); }

AtlasUv Atlas::whiteUv() const {
  // Both corners are the middle of the 8 x 8 patch, so linear filtering meets only white texels.
  float u = (static_cast<float>(white_.x) + 4.0f) / static_cast<float>(size_);
  float v = (static_cast<float>(white_.y) + 4.0f) / static_cast<float>(size_);
  return {u, v, u, v};
}

}  // namespace sf::frontend
