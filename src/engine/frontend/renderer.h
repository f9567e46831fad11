#pragma once
// The frame's picture: the scene seen by the main camera, then the UI.
// What is drawn, in what order, and the material properties read are written
// down in docs/rendering.md. The renderer needs a current GL 3.3 core or
// GLES 3 context (the Frontend makes one); it draws into its own frame
// buffer, which the window shows and which screen captures read.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/frontend/ui_layout.h"

typedef struct _TTF_Font TTF_Font;

namespace sf {
class ParticleSystem;
}

namespace sf::frontend {

struct FrameStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;
};

class Renderer final : public EngineSystem, public ScreenCapture {
 public:
  // The default font: the CJK-capable system font.
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  explicit Renderer(Engine& engine);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and builds the meshes; needs the GL context.
  // False with a one-line reason. A missing font is not fatal: text is then
  // not drawn and the reason is logged once.
  bool init(const std::string& fontPath, std::string* error);
  // The size of the picture in pixels (the window's drawable size).
  void setTargetSize(int width, int height);
  int targetWidth() const { return width_; }
  int targetHeight() const { return height_; }
  // The button the pointer is holding down, drawn pressed.
  void setPressedButton(ObjectId id) { pressed_ = id; }

  // EngineSystem: draws the frame into the frame buffer.
  void render() override;
  // Draws the frame now (the same as the engine's render phase).
  void drawFrame();
  // Copies the frame buffer to the window's default frame buffer.
  void blitToWindow(int windowWidth, int windowHeight);

  // ScreenCapture: the last drawn frame as a PNG at the target size.
  bool capture(const std::string& pngPath, std::string* error) override;
  // The last drawn frame, RGBA rows from the top.
  std::vector<std::uint8_t> readPixels();

  const FrameStats& lastFrameStats() const { return stats_; }
  // Glyphs rasterised into the atlas so far (since the last atlas reset).
  std::size_t glyphCount() const { return glyphs_.size(); }
  // The atlas' side in pixels: kAtlasStartSize, grown to kAtlasMaxSize by
  // the first frame that fills it.
  int atlasSize() const { return atlasSize_; }
  static constexpr int kAtlasStartSize = 1024;
  static constexpr int kAtlasMaxSize = 2048;
  bool fontLoaded() const { return font_ != nullptr; }

 private:
  struct GlyphKey {
    char32_t cp;
    int px;
    auto operator<=>(const GlyphKey&) const = default;
  };
  struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  struct Glyph {
    AtlasRect rect;
    int advance = 0;
  };
  struct SpriteEntry {
    AtlasRect rect;
    int border = 0;
    bool found = false;
  };
  struct Vertex {
    float x, y, z, u, v, r, g, b, a;
  };
  struct MeshGpu {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    bool twoSided = false;
    Vec3 bmin, bmax;
  };
  struct Program {
    unsigned id = 0;
    std::map<std::string, int> uniforms;
    int loc(const char* name);
  };

  bool buildPrograms(std::string* error);
  void ensureFramebuffer();
  void resetAtlas();
  bool atlasAlloc(int w, int h, AtlasRect& out);
  const Glyph* glyph(char32_t cp, int px);
  const SpriteEntry& sprite(const std::string& name);
  void whiteUv(float& u, float& v) const;

  void drawScene();
  void drawUi(const UiLayout& layout);
  void drawCanvas(const CanvasLayout& canvas, const Mat4& mvp, bool world);
  void emitQuad(std::vector<Vertex>& out, const Affine2& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c);
  void emitImage(std::vector<Vertex>& out, const UiNode& node, const std::string& spriteName, Color color,
                 float fill, const std::string& fillMethod, float ppu);
  void emitText(std::vector<Vertex>& out, const UiNode& node, const class Text& text, float ppu);
  void flushVertices(std::vector<Vertex>& verts, const Mat4& mvp, bool depthTest);
  void drawParticles(const ParticleSystem& system, Vec3 camPos, Vec3 right, Vec3 up, Vec3 forward, Vec2 uv0, Vec2 uv1,
                     const Mat4& viewProj);

  Engine& engine_;
  int width_ = 540, height_ = 960;
  int fbWidth_ = 0, fbHeight_ = 0;
  unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  unsigned msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;  // multisampled, resolved into fbo_
  int samples_ = 0;
  Program lit_, sky_, flat_;
  std::array<MeshGpu, 7> meshes_{};
  unsigned emptyVao_ = 0;
  unsigned dynVao_ = 0, dynVbo_ = 0;
  unsigned atlasTex_ = 0;
  int atlasSize_ = kAtlasStartSize;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool atlasFull_ = false;
  std::map<GlyphKey, Glyph> glyphs_;
  std::map<std::string, SpriteEntry> sprites_;
  AtlasRect white_;
  TTF_Font* font_ = nullptr;
  int fontPx_ = 0;
  ObjectId pressed_{};
  FrameStats stats_;
  bool ready_ = false;
};

}  // namespace sf::frontend
