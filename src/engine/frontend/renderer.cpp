#include "engine/frontend/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/frontend/gl.h"

#include "engine/frontend/passes.h"

namespace sf::frontend {

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
  if (!ready_) return;
  if (fragmentQuery_) gl::glDeleteQueries(1, &fragmentQuery_);
  ctx_.destroy();
  target_.destroy();
}

bool Renderer::init(const std::string& fontPath, std::string* error) {
  if (!ctx_.create(error)) return false;
  target_.init();
  // On a software rasteriser four samples a pixel cost as much again as the
  // frame; the edges are smoothed after the fact there instead.
  if (const auto* name = reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER))) {
    const std::string renderer(name);
    if (renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
        renderer.find("swrast") != std::string::npos)
      target_.setPostSmoothing(true);
  }
  ready_ = true;
  ctx_.text.open(fontPath);
  return true;
}

void Renderer::setTargetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Renderer::render() { drawFrame(); }

void Renderer::setPassTiming(bool on) {
  timing_ = on;
  passTimes_.clear();
  if (on && !fragmentQuery_ && !gl::isGles()) gl::glGenQueries(1, &fragmentQuery_);
}

namespace {
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// With timing on: waits for the pass and adds its time and its fragments to
// its entry, then (unless it is the frame's last) starts counting the next
// pass' fragments.
void Renderer::timed(const char* pass, double& since, bool last) {
  if (!timing_) return;
  GLuint fragments = 0;
  if (fragmentQuery_) {
    gl::glEndQuery(GL_SAMPLES_PASSED);
    gl::glGetQueryObjectuiv(fragmentQuery_, GL_QUERY_RESULT, &fragments);
  }
  gl::glFinish();
  const double now = nowSeconds();
  auto it = std::find_if(passTimes_.begin(), passTimes_.end(),
                         [&](const PassTime& t) { return std::strcmp(t.pass, pass) == 0; });
  if (it == passTimes_.end()) it = passTimes_.insert(passTimes_.end(), {pass, 0.0, 0.0});
  it->seconds += now - since;
  it->fragments += fragments;
  since = now;
  if (fragmentQuery_ && !last) gl::glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery_);
}

// The frame, pass by pass. Without a main camera only the background and the
// screen's canvases are drawn.
void Renderer::drawFrame() {
  if (!ready_) return;
  ctx_.stats = {};
  ++ctx_.frame;
  double t = 0.0;
  if (timing_) {
    gl::glFinish();
    t = nowSeconds();
    if (fragmentQuery_) gl::glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery_);
  }
  if (ctx_.atlas.full()) ctx_.atlas.startOver(ctx_.frame);
  target_.begin(width_, height_);
  ctx_.footprint.begin(width_, height_);
  FrameView view = makeFrameView(engine_.scene(), width_, height_);
  view.time = static_cast<float>(std::fmod(engine_.time().unscaledTime, 3600.0));
  clearPass(ctx_, view);
  timed("clear", t);
  const bool covered = ctx_.options.cover && !uiHidden_ && coverPass(ctx_, view);
  timed("cover", t);
  keptSkyPass(ctx_, view, target_.samples() == 0);
  timed("kept sky", t);
  if (view.camera) {
    // The sky goes in after the opaque meshes, at the far plane behind them:
    // the same picture, but only the pixels they leave open are shaded.
    const FrameMeshes meshes = gatherMeshes(ctx_, view);
    opaquePass(ctx_, view, meshes);
    timed("opaque", t);
    skyPass(ctx_, view);
    timed("sky", t);
    shadowPass(ctx_, view, meshes);
    timed("shadows", t);
    seeThroughPass(ctx_, view, meshes);
    timed("see-through", t);
    if (!outlinedHidden_) outlinePass(ctx_, view, meshes);
    timed("outlines", t);
    worldCanvasPass(ctx_, view);
    timed("world canvases", t);
  }
  if (target_.postSmoothing()) {
    smoothPass(ctx_, target_, covered);
    timed("smooth", t);
  }
  if (!uiHidden_) uiPass(ctx_, view);
  timed("ui", t);
  target_.resolve();
  timed("resolve", t, true);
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
