#pragma once
// The frame's picture: the scene seen by the main camera, then the UI, drawn
// pass by pass (passes.h; the order is Renderer::drawFrame). What each pass
// draws and the material properties read are written down in
// docs/rendering.md. The renderer needs a current GL 3.3 core or GLES 3
// context (the Frontend makes one); it draws into its own frame buffer
// (frame_target.h), which the window shows and which screen captures read.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/frontend/frame_target.h"
#include "engine/frontend/render_context.h"

namespace sf::frontend {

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
  void setPressedButton(ObjectId id) { ctx_.pressed = id; }
  // Leaves the outlined meshes out of the frame: what is behind them (for
  // measuring how they stand out from it).
  void setOutlinedHidden(bool hidden) { outlinedHidden_ = hidden; }
  // Draws the world only, without the screen's canvases (for measuring what
  // is in the world, whatever the interface covers).
  void setUiHidden(bool hidden) { uiHidden_ = hidden; }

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

  // The last frame's draw calls and triangles (those of meshes in view).
  const FrameStats& lastFrameStats() const { return ctx_.stats; }
  // Culling and ordering (render_context.h); both on by default.
  void setOptions(const RenderOptions& options) { ctx_.options = options; }
  const RenderOptions& options() const { return ctx_.options; }
  // What each pass costs (the benchmark): with timing on, every pass is
  // waited for (glFinish) and its time added up here, in drawing order,
  // with the fragments it shaded (that passed the depth test; counted on
  // desktop GL only, GLES has no such count: 0 there).
  struct PassTime {
    const char* pass;
    double seconds;
    double fragments = 0;
  };
  void setPassTiming(bool on);
  // Smooth edges: samples a pixel (0: none; the default is 4 where the
  // driver has them).
  void setSamples(int samples) { target_.setSamples(samples); }
  int samples() const { return target_.samples(); }
  // Smoothing after the fact instead (the default on software rasterisers).
  void setPostSmoothing(bool on) { target_.setPostSmoothing(on); }
  bool postSmoothing() const { return target_.postSmoothing(); }
  const std::vector<PassTime>& passTimes() const { return passTimes_; }
  // Glyphs rasterised into the atlas so far (since the last atlas reset).
  std::size_t glyphCount() const { return ctx_.atlas.glyphCount(); }
  // The atlas' side in pixels (Atlas::kStartSize, grown once when it fills
  // again soon after starting over).
  int atlasSize() const { return ctx_.atlas.size(); }
  bool fontLoaded() const { return ctx_.text.loaded(); }

 private:
  Engine& engine_;
  int width_ = 540, height_ = 960;
  RenderContext ctx_;
  FrameTarget target_;
  bool ready_ = false;
  bool timing_ = false;
  unsigned fragmentQuery_ = 0;  // counts the fragments of the pass being timed
  std::vector<PassTime> passTimes_;
  void timed(const char* pass, double& since, bool last = false);
  bool outlinedHidden_ = false;
  bool uiHidden_ = false;
};

}  // namespace sf::frontend
