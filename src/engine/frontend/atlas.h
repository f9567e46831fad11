#pragma once
// One texture holding every picture and every text glyph drawn so far, so
// that a canvas with pictures and text is one draw call. Places are taken on
// shelves, left to right, top to bottom, with a clear pad around each; when
// the texture is full it starts over empty at the next frame (startOver()).
// It starts over at the same size unless it fills again soon after (within
// kGrowWithin frames): then what the frames draw does not fit, and it grows
// once (kStartSize to kMaxSize; the texture is a good part of the memory on
// a software renderer, and 1536 leaves room for large windows' glyphs
// without the 16 MiB of a 2048 texture). The shop fills the small one once
// at start with the glyphs of its labels' pop-in (a size each frame), which
// are not drawn again: starting over without growing keeps 5 MiB.

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace sf::frontend {

struct AtlasRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// Texture coordinates: uv0 the top-left, uv1 the bottom-right.
struct AtlasUv {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class Atlas {
 public:
  struct Sprite {
    AtlasRect rect;
    int border = 0;      // nine-slice border in pixels
    bool found = false;  // false: no such picture, drawn plain
    // Nine-sliced, and its centre with one pixel round it wholly opaque: a
    // quad of it drawn in a colour of alpha 1 covers what is behind.
    bool opaqueInside = false;
  };
  struct GlyphKey {
    char32_t cp;
    int px;
    int outline = 0;  // pixels of outline round the glyph (its ring and the glyph as one shape)
    auto operator<=>(const GlyphKey&) const = default;
  };
  struct Glyph {
    // The part of the glyph's picture that shows (its covered pixels and one
    // clear pixel round them; w = 0: nothing to draw, a space), and where
    // that part's top-left lies in the whole picture SDL_ttf drew.
    AtlasRect rect;
    int left = 0, top = 0;
    int advance = 0;
  };

  static constexpr int kStartSize = 1024;
  static constexpr int kMaxSize = 1536;
  static constexpr std::uint64_t kGrowWithin = 300;

  // Makes the texture on the current context.
  void create(int size = kStartSize);
  void destroy();
  // Forgets every place and keeps only the plain white patch.
  void reset();
  // A full atlas starts over in frame `frame`: grown to kMaxSize when smaller
  // and the last start-over was at most kGrowWithin frames before, then reset().
  void startOver(std::uint64_t frame);
  bool full() const { return full_; }
  unsigned texture() const { return texture_; }
  int size() const { return size_; }

  // Copies w x h RGBA pixels into a new place; false (and the atlas full)
  // when there is no room.
  bool place(int w, int h, const void* rgba, AtlasRect& out);

  // The picture `name` (sprites.h), made and placed on first use. A picture
  // that cannot be made is said once in the log and drawn plain.
  const Sprite& sprite(const std::string& name);
  // A glyph placed before, or null.
  const Glyph* findGlyph(GlyphKey key) const;
  const Glyph& addGlyph(GlyphKey key, const Glyph& g) { return glyphs_.emplace(key, g).first->second; }
  std::size_t glyphCount() const { return glyphs_.size(); }

  AtlasUv uv(const AtlasRect& r) const;
  // The picture's corners, or the plain white patch's centre when not found.
  AtlasUv uv(const Sprite& s) const;
  // The centre of the plain white patch.
  AtlasUv whiteUv() const;

 private:
  unsigned texture_ = 0;
  int size_ = kStartSize;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool full_ = false;
  bool startedOver_ = false;
  std::uint64_t lastStart_ = 0;  // the frame of the last start-over
  AtlasRect white_;
  std::map<GlyphKey, Glyph> glyphs_;
  std::map<std::string, Sprite> sprites_;
};

}  // namespace sf::frontend
