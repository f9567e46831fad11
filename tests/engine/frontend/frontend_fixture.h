#pragma once
// A fresh engine with the core types and an offscreen front end. Tests that
// need GL skip when no context can be made on this machine.

#include "gl_driver.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/frontend/frontend.h"
#include "engine/frontend/renderer.h"
#include "engine/store/settings_store.h"

namespace sf::frontend::test {

// The offscreen drivers and the software GL driver, before SDL starts.
inline const bool kDriversSet = useTestDrivers();

// Where the tests keep their pictures: one folder per GL flavour.
inline std::string pictureFolder(const std::string& name) {
  return std::string(SF_BINARY_DIR) + "/" + name + (testGlApi() == GlApi::Gles3 ? "_gles3" : "");
}

struct Pixel {
  int r, g, b;
};

class FrontendTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 108;
  static constexpr int kHeight = 192;

  void SetUp() override {
    registerCoreComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    frontend_ = std::make_unique<Frontend>();
    WindowOptions w;
    w.offscreen = true;
    w.audio = false;
    w.width = width();
    w.height = height();
    w.gl = testGlApi();
    std::string error;
    if (!frontend_->init(w, *engine_, &error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    if (w.gl == GlApi::Gles3) {
      ASSERT_NE(frontend_->glVersion().find("OpenGL ES 3"), std::string::npos) << frontend_->glVersion();
    }
  }
  // The screen size; fixtures may ask for a larger one.
  virtual int width() const { return kWidth; }
  virtual int height() const { return kHeight; }
  void TearDown() override {
    frontend_.reset();
    engine_.reset();
    setStore(nullptr);
    store_.reset();
  }
  void load(const std::string& json) { engine_->scene().loadText(json, "test.json"); }
  void frame() { engine_->runFrame(1.0f / 60.0f); }
  Renderer& renderer() { return frontend_->renderer(); }
  Scene& scene() { return engine_->scene(); }
  // A pixel of the last frame, from the top-left.
  Pixel at(int x, int y) {
    std::vector<std::uint8_t> px = renderer().readPixels();
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(renderer().targetWidth()) +
                     static_cast<std::size_t>(x)) *
                    4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // Mean brightness (0..255) of rows [y0, y1) of the last frame.
  double meanBrightness(int y0, int y1) {
    std::vector<std::uint8_t> px = renderer().readPixels();
    double sum = 0;
    int n = 0;
    int w = renderer().targetWidth();
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
        ++n;
      }
    return n ? sum / n : 0;
  }
  // Keeps a picture of the frame in the build folder for a look by eye.
  void keepPicture(const std::string& name) {
    std::string dir = pictureFolder("frontend_pictures");
    std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) return;
    std::string error;
    renderer().capture(dir + "/" + name + ".png", &error);
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Frontend> frontend_;
};

}  // namespace sf::frontend::test
