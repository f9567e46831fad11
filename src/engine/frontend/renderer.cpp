#include "engine/frontend/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/frontend/passes.h"

namespace sf::frontend {

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
  if (!ready_) return;
  ctx_.destroy();
  target_.destroy();
}

bool Renderer::init(const std::string& fontPath, std::string* error) {
  if (!ctx_.create(error)) return false;
  target_.init();
  ready_ = true;
  ctx_.text.open(fontPath);
  return true;
}

void Renderer::setTargetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Renderer::render() { drawFrame(); }

// The frame, pass by pass. Without a main camera only the background and the
// screen's canvases are drawn.
void Renderer::drawFrame() {
  if (!ready_) return;
  ctx_.stats = {};
  if (ctx_.atlas.full()) ctx_.atlas.startOver();
  target_.begin(width_, height_);
  FrameView view = makeFrameView(engine_.scene(), width_, height_);
  view.time = static_cast<float>(std::fmod(engine_.time().unscaledTime, 3600.0));
  clearPass(ctx_, view);
  if (view.camera) {
    skyPass(ctx_, view);
    const FrameMeshes meshes = gatherMeshes(ctx_, view);
    opaquePass(ctx_, view, meshes);
    shadowPass(ctx_, view, meshes);
    seeThroughPass(ctx_, view, meshes);
    if (!outlinedHidden_) outlinePass(ctx_, view, meshes);
    worldCanvasPass(ctx_, view);
  }
  if (!uiHidden_) uiPass(ctx_, view);
  target_.resolve();
}

std::vector<std::uint8_t> Renderer::readPixels() {
  if (!ready_) return {};
  return target_.readPixels();
}

bool Renderer::capture(const std::string& pngPath, std::string* error) {
  if (!ready_) {
    if (error) *error = "screen capture: no renderer";
    return false;
  }
  if (!target_.exists()) drawFrame();
  return target_.writePng(pngPath, error);
}

void Renderer::blitToWindow(int windowWidth, int windowHeight) {
  if (ready_) target_.blitToWindow(windowWidth, windowHeight);
}

}  // namespace sf::frontend
