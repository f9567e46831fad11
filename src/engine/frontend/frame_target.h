#pragma once
// The renderer's own frame buffer: RGBA8 + depth, drawn with 4 samples a
// pixel where the driver has them and resolved at the end of the frame into
// a plain RGBA8 buffer (with no depth of its own). The window shows that one by a blit, and captures
// read it, so a capture always shows the last complete frame.

#include <cstdint>
#include <string>
#include <vector>

namespace sf::frontend {

class FrameTarget {
 public:
  // Reads how many samples the driver offers (needs the context).
  void init();
  void destroy();
  // Samples a pixel from the next frame on: 0 (or 1) none, else at most what
  // the driver offers; the buffers are made again.
  void setSamples(int samples);
  int samples() const { return samples_; }
  // Smoothing after the fact instead of samples (software rasterisers): the
  // scene is drawn into a texture, smoothed into the plain buffer by the
  // renderer (sceneTexture), and the UI drawn over it (beginOverlay).
  void setPostSmoothing(bool on);
  bool postSmoothing() const { return post_; }
  unsigned sceneTexture() const { return sceneTex_; }
  void beginOverlay();
  // Copies the pixels [x0, x1) x [y0, y1) (GL's rows) of the scene's picture
  // as they are into the frame buffer (smoothing after the fact).
  void copyScene(int x0, int y0, int x1, int y1);
  // (Re)makes the buffers at this size when needed and binds the one to draw into.
  void begin(int width, int height);
  // Resolves the samples into the plain buffer (and leaves it bound).
  void resolve();
  bool exists() const { return fbo_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The last resolved frame, RGBA rows from the top, opaque.
  std::vector<std::uint8_t> readPixels();
  // The same as a PNG; false with a one-line reason naming the path.
  bool writePng(const std::string& path, std::string* error);
  // Copies the frame to the window's default frame buffer, scaled.
  void blitToWindow(int windowWidth, int windowHeight);

 private:
  void make(int width, int height);

  int width_ = 0, height_ = 0;
  unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  unsigned msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;  // multisampled, resolved into fbo_
  int samples_ = 0;
  int maxSamples_ = 0;
  bool post_ = false;
  unsigned sceneFbo_ = 0, sceneTex_ = 0, sceneDepthRb_ = 0;  // post smoothing
};

}  // namespace sf::frontend
