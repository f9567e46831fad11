#include "engine/frontend/frame_target.h"

#include <algorithm>
#include <cstring>

#include "engine/frontend/gl.h"
#include "engine/frontend/png.h"

namespace sf::frontend {

using namespace sf::gl;

void FrameTarget::init() {
  // Smooth edges: 4 samples a pixel where the driver has them.
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  maxSamples_ = static_cast<int>(maxSamples);
  samples_ = std::min(4, maxSamples_);
  if (samples_ < 2) samples_ = 0;
}

void FrameTarget::setSamples(int samples) {
  destroy();
  samples_ = std::min(samples, maxSamples_);
  if (samples_ < 2) samples_ = 0;
  post_ = false;
}

void FrameTarget::setPostSmoothing(bool on) {
  destroy();
  post_ = on;
  if (on) samples_ = 0;
}

void FrameTarget::beginOverlay() {
  if (!post_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

void FrameTarget::copyScene(int x0, int y0, int x1, int y1) {
  if (!post_ || !sceneFbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void FrameTarget::destroy() {
  if (fbo_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  }
  if (msFbo_) {
    glDeleteFramebuffers(1, &msFbo_);
    glDeleteRenderbuffers(1, &msColorRb_);
    glDeleteRenderbuffers(1, &msDepthRb_);
  }
  if (sceneFbo_) {
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteTextures(1, &sceneTex_);
    glDeleteRenderbuffers(1, &sceneDepthRb_);
  }
  fbo_ = colorRb_ = depthRb_ = msFbo_ = msColorRb_ = msDepthRb_ = 0;
  sceneFbo_ = sceneTex_ = sceneDepthRb_ = 0;
  width_ = height_ = 0;
}

void FrameTarget::begin(int width, int height) {
  if (!fbo_ || width_ != width || height_ != height) make(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : sceneFbo_ ? sceneFbo_ : fbo_);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
}

void FrameTarget::make(int width, int height) {
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    if (samples_ > 1) {
      glGenFramebuffers(1, &msFbo_);
      glGenRenderbuffers(1, &msColorRb_);
      glGenRenderbuffers(1, &msDepthRb_);
    }
  }
  glClearColor(0, 0, 0, 1);
  if (post_) {
    // The scene's picture as a texture, with its own depth.
    if (!sceneFbo_) {
      glGenFramebuffers(1, &sceneFbo_);
      glGenTextures(1, &sceneTex_);
      glGenRenderbuffers(1, &sceneDepthRb_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // No texture target here: draw straight into fbo_, unsmoothed.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &sceneFbo_);
      glDeleteTextures(1, &sceneTex_);
      glDeleteRenderbuffers(1, &sceneDepthRb_);
      sceneFbo_ = sceneTex_ = sceneDepthRb_ = 0;
      post_ = false;
    } else {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  if (msFbo_) {
    // The frame is drawn multisampled (smooth edges) and resolved into fbo_.
    glBindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // No multisampling here after all: draw straight into fbo_.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &msFbo_);
      glDeleteRenderbuffers(1, &msColorRb_);
      glDeleteRenderbuffers(1, &msDepthRb_);
      msFbo_ = msColorRb_ = msDepthRb_ = 0;
      samples_ = 0;
    } else {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  // The frame buffer that captures and the window read. It has a depth
  // buffer of its own only when the frame is drawn straight into it: the
  // resolve copies colour alone.
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  if (sceneFbo_) {
    // The scene's depth and stencil here too: the smoothing leaves out what
    // the screen's canvases will cover (stencil 1).
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepthRb_);
  } else if (!msFbo_) {
    if (!depthRb_) glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  // A new buffer starts black rather than undefined.
  glClear(msFbo_ || sceneFbo_ ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  width_ = width;
  height_ = height;
}

void FrameTarget::resolve() {
  glBindVertexArray(0);
  if (!msFbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

std::vector<std::uint8_t> FrameTarget::readPixels() {
  std::vector<std::uint8_t> rows;
  if (!fbo_) return rows;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::size_t stride = static_cast<std::size_t>(width_) * 4;
  rows.resize(stride * static_cast<std::size_t>(height_));
  // Read as GL has it (bottom row first; the read waits for the frame), then
  // turned upside down in place, a pair of rows at a time while they are in
  // the cache, each made opaque whatever the blending left in alpha.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<std::uint8_t> spare(stride);
  auto opaque = [stride](std::uint8_t* row) {
    for (std::size_t i = 3; i < stride; i += 4) row[i] = 255;
  };
  for (int y = 0, z = height_ - 1; y <= z; ++y, --z) {
    std::uint8_t* a = rows.data() + static_cast<std::size_t>(y) * stride;
    std::uint8_t* b = rows.data() + static_cast<std::size_t>(z) * stride;
    if (a != b) {
      std::memcpy(spare.data(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, spare.data(), stride);
      opaque(b);
    }
    opaque(a);
  }
  return rows;
}

bool FrameTarget::writePng(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> px = readPixels();
  return frontend::writePng(path, width_, height_, px, error);
}

void FrameTarget::blitToWindow(int windowWidth, int windowHeight) {
  if (!fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // At the frame's own size each pixel lands on a pixel: nearest gives the
  // same picture as linear, and a software rasteriser fetches one texel for
  // it instead of four.
  const bool sameSize = windowWidth == width_ && windowHeight == height_;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

}  // namespace sf::frontend
