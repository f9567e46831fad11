// Cost of drawing one frame on Mesa's software renderer (offscreen, EGL):
// a run-like scene (sky, road blocks, props, figures, sprites) with a UI
// canvas (panels, buttons, labels in Chinese and Latin) at 540x960 and
// 1080x1920, beside the shipped main scene (at load and in flight) in the
// same run, on two rasteriser threads (LP_NUM_THREADS=2 unless set).
// Counters: draw calls and triangles per frame, and ms_<pass> for each pass
// of the frame timed on its own. SF_RENDER_SCENE=path draws that file in
// place of the main scene; SF_RENDER_CAPTURE=folder keeps a PNG of each.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/resources.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/frontend/frontend.h"
#include "engine/frontend/renderer.h"
#include "engine/store/settings_store.h"
#include "game/runtime/runtime.h"

namespace {

// Plays the main scene to a moment in flight: the upgrade panel closed, the
// meter tapped, four seconds of the launch and the flight.
void flyMainScene(sf::Engine& e) {
  auto clickNamed = [&e](const char* name) {
    e.queueInput([&e, name] {
      sf::GameObject* g = e.scene().find(name);
      if (auto* b = g ? g->getComponent<sf::Button>() : nullptr) b->click();
    });
  };
  for (int i = 0; i < 60; ++i) e.runFrame(1.0 / 60.0);
  clickNamed("UpgradeCloseButton");
  for (int i = 0; i < 60; ++i) e.runFrame(1.0 / 60.0);
  sf::Vec2 at{static_cast<float>(e.app().screenWidth) / 2, static_cast<float>(e.app().screenHeight) / 2};
  e.queueInput([&e, at] {
    e.input().pressPointer(at);
    e.input().releasePointer(at);
  });
  for (int i = 0; i < 240 + 120; ++i) e.runFrame(1.0 / 60.0);
}

std::string testScene() {
  std::ostringstream o;
  o << R"({"settings": {"skybox": "@Sky", "fogStart": 60, "fogEnd": 300},
    "materials": [
      {"name": "Sky", "floats": {"_Exposure": 1.6}},
      {"name": "Road", "color": [0.35, 0.36, 0.4, 1]},
      {"name": "Grass", "color": [0.45, 0.7, 0.35, 1]},
      {"name": "Prop", "color": [0.95, 0.55, 0.2, 1]},
      {"name": "Skin", "color": [1, 0.8, 0.65, 1]},
      {"name": "Glass", "color": [0.6, 0.8, 1, 0.5]}
    ],
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -18], "euler": [12, 0, 0],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]})";
  for (int i = 0; i < 12; ++i)
    o << R"(,{"name": "Road", "position": [)" << i * 20 - 40 << R"(, -0.5, 0], "scale": [20, 1, 8],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "@Road"}}]},
      {"name": "Grass", "position": [)"
      << i * 20 - 40 << R"(, -0.6, 0], "scale": [2, 1, 6],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "material": "@Grass", "castShadow": false}}]})";
  const char* meshes[] = {"box", "sphere", "capsule", "cylinder", "cone"};
  for (int i = 0; i < 40; ++i)
    o << R"(,{"name": "Prop", "position": [)" << (i % 20) * 6 - 30 << ", " << 0.5 + (i % 3) << ", " << (i / 20) * 4 - 2
      << R"(], "components": [{"type": "MeshRenderer", "fields": {"mesh": ")" << meshes[i % 5] << R"(", "material": ")"
      << (i % 7 == 0 ? "@Glass" : (i % 2 ? "@Prop" : "@Skin")) << R"("}}]})";
  for (int i = 0; i < 30; ++i)
    o << R"(,{"name": "Star", "position": [)" << i * 3 - 45 << ", " << 18 + (i % 4) * 2 << R"(, 30],
       "components": [{"type": "SpriteRenderer", "fields": {"sprite": "star", "color": [1, 1, 1, 0.8]}}]})";
  o << R"(,{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "position": [0, 300, 0], "components": [{"type": "UiRect", "fields": {"size": [900, 700]}},
        {"type": "Image", "fields": {"sprite": "panel", "color": [0.1, 0.2, 0.4, 0.85]}}],
       "children": [
        {"name": "Title", "position": [0, 220, 0], "components": [{"type": "UiRect", "fields": {"size": [800, 120]}},
          {"type": "Text", "fields": {"text": "<color=#FFD700>升级</color> Spring Pen LV.12", "fontSize": 64}}]},
        {"name": "Buy", "position": [0, -200, 0], "components": [{"type": "UiRect", "fields": {"size": [500, 160]}},
          {"type": "Image", "fields": {"sprite": "button", "color": [0.3, 0.8, 0.4, 1]}}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
          {"type": "Text", "fields": {"text": "3080", "fontSize": 72}}]}]}]},
      {"name": "Bar", "position": [0, 800, 0], "components": [{"type": "UiRect", "fields": {"size": [900, 50]}},
        {"type": "Slider", "fields": {"value": 0.4}}]},
      {"name": "Log", "position": [0, -900, 0], "components": [{"type": "UiRect", "fields": {"size": [1000, 60]}},
        {"type": "Text", "fields": {"text": "<color=#000000>***截图成功:1080x1920.png</color>", "fontSize": 36}}]}
    ]}]})";
  return o.str();
}

// One frame of a scene at a size: args width, height and the scene (0: the
// test scene above, 1: the shipped main scene as it loads, with the upgrade
// panel up; 2: the main scene in flight, a few seconds after the launch).
// SF_RENDER_SCENE=path draws that file instead of the main scene.
void BM_RenderFrame(benchmark::State& state) {
  auto store = sf::SettingsStore::inMemory();
  sf::setStore(store.get());
  {
    sf::Engine engine;
    sf::game::installRuntime(engine);
    sf::frontend::Frontend fe;
    sf::frontend::WindowOptions w;
    w.offscreen = true;
    w.audio = false;
    w.width = static_cast<int>(state.range(0));
    w.height = static_cast<int>(state.range(1));
    // The game's own font and pictures (the icons the build renders), as the
    // executable finds them.
    w.fontPath = sf::cli::bundledFontPath();
    sf::setContentFolder(sf::cli::resourceDir() + "/assets");
    sf::addContentFolder(sf::cli::resourceDir() + "/content");
    const int which = static_cast<int>(state.range(2));
    std::string error;
    if (!fe.init(w, engine, &error)) {
      state.SkipWithError(error.c_str());
      sf::setStore(nullptr);
      return;
    }
    const char* scenePath = std::getenv("SF_RENDER_SCENE");
    if (which == 0) engine.scene().loadText(testScene(), "bench.json");
    else engine.scene().loadFile(scenePath ? scenePath : sf::cli::defaultScenePath());
    engine.runFrame(1.0f / 60.0f);  // glyphs and sprites go into the atlas once
    if (which == 2) flyMainScene(engine);
    sf::frontend::Renderer& r = fe.renderer();
    // -1: the renderer's own choice; -2: no smoothing at all.
    if (state.range(3) >= 0) r.setSamples(static_cast<int>(state.range(3)));
    if (state.range(3) == -2) r.setSamples(0);
    // The fifth: what of the renderer's ways to draw less is switched off
    // (bits: 1 culling, 2 front-to-back order, 4 leaving out what panels
    // cover, 8 smoothing only where the scene drew more than the sky, 16
    // keeping a still view's sky, 32 lit programs without fog or emission
    // for the meshes that take none), to
    // measure each.
    sf::frontend::RenderOptions options;
    options.cull = (state.range(4) & 1) == 0;
    options.frontToBack = (state.range(4) & 2) == 0;
    options.cover = (state.range(4) & 4) == 0;
    options.smoothDrawn = (state.range(4) & 8) == 0;
    options.keepSky = (state.range(4) & 16) == 0;
    options.leanPrograms = (state.range(4) & 32) == 0;
    r.setOptions(options);

    // The process's processor time (every rasteriser thread included), which
    // a busy machine disturbs far less than the wall clock.
    auto cpu = [] {
      rusage u{};
      getrusage(RUSAGE_SELF, &u);
      return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double cpu0 = cpu();
    std::vector<double> frameMs;
    frameMs.reserve(4096);
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      r.drawFrame();
      std::vector<std::uint8_t> px = r.readPixels();  // waits for the frame to finish
      benchmark::DoNotOptimize(px.data());
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["cpu_ms"] = (cpu() - cpu0) / static_cast<double>(state.iterations()) * 1e3;
    // The frames' spread: the median and the slowest tenth's start.
    std::sort(frameMs.begin(), frameMs.end());
    auto at = [&frameMs](double q) {
      return frameMs.empty() ? 0.0 : frameMs[static_cast<std::size_t>(q * static_cast<double>(frameMs.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    // Each pass on its own (waited for one by one), over a few more frames.
    r.setPassTiming(true);
    constexpr int kTimed = 10;
    for (int i = 0; i < kTimed; ++i) r.drawFrame();
    const double pixels = static_cast<double>(w.width) * static_cast<double>(w.height);
    for (const auto& t : r.passTimes()) {
      state.counters[std::string("ms_") + t.pass] = t.seconds / kTimed * 1e3;
      // Fragments shaded per pixel of the screen: the pass' share of the
      // rasteriser's work, which a busy machine does not disturb.
      if (t.fragments > 0) state.counters[std::string("px_") + t.pass] = t.fragments / kTimed / pixels;
    }
    r.setPassTiming(false);
    // SF_RENDER_CAPTURE=folder keeps a picture of each size there.
    if (const char* dir = std::getenv("SF_RENDER_CAPTURE"))
      r.capture(std::string(dir) + "/render_" + std::to_string(which) + "_" + std::to_string(w.width) + "x" +
                    std::to_string(w.height) + "_s" + std::to_string(r.samples()) +
                    (state.range(3) == -2 ? std::string("_unsmoothed") : std::string()) +
                    (state.range(4) ? "_off" + std::to_string(state.range(4)) : std::string()) + ".png",
                &error);
    state.counters["samples"] = r.samples();
    state.counters["post_smoothing"] = r.postSmoothing() ? 1 : 0;
    state.counters["draw_calls"] = r.lastFrameStats().drawCalls;
    state.counters["triangles"] = static_cast<double>(r.lastFrameStats().triangles);
  }
  sf::setStore(nullptr);
}
// The fourth argument: samples a pixel (MSAA), -1 the renderer's own choice
// (smoothing after the fact on software rasterisers), -2 no smoothing; the
// fifth: culling (1), front-to-back order (2), covering (4), smoothing only
// where the scene drew (8), keeping a still view's sky (16) and the lean lit
// programs (32) switched off.
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"w", "h", "scene", "samples", "off"})
    ->Args({540, 960, 0, -1, 0})
    ->Args({540, 960, 1, -1, 0})
    ->Args({540, 960, 2, -1, 0})
    ->Args({540, 960, 1, -1, 1})
    ->Args({540, 960, 1, -1, 2})
    ->Args({540, 960, 2, -1, 1})
    ->Args({540, 960, 2, -1, 2})
    ->Args({540, 960, 0, -1, 8})
    ->Args({540, 960, 1, -1, 8})
    ->Args({540, 960, 0, -1, 16})
    ->Args({540, 960, 1, -1, 16})
    ->Args({540, 960, 2, -1, 16})
    ->Args({540, 960, 1, -1, 32})
    ->Args({540, 960, 2, -1, 8})
    ->Args({540, 960, 1, 4, 0})
    ->Args({540, 960, 1, 2, 0})
    ->Args({540, 960, 1, -2, 0})
    ->Args({1080, 1920, 0, -1, 0})
    ->Args({1080, 1920, 1, -1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The budget is set for Mesa's software renderer on two threads.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
