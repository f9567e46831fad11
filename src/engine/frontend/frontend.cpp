#include "engine/frontend/frontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL2/SDL.h>

#include "engine/core/audio.h"
#include "engine/core/ui.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/mixer_output.h"
#include "engine/frontend/renderer.h"
#include "engine/frontend/ui_layout.h"

namespace sf::frontend {

Frontend::Frontend() = default;
Frontend::~Frontend() { shutdown(); }

namespace {

SDL_Window* openWindow(const WindowOptions& o, bool gles, SDL_GLContext* ctx) {
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen && !o.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, o.width), std::max(1, o.height), flags);
  if (!w) return nullptr;
  *ctx = SDL_GL_CreateContext(w);
  if (!*ctx) {
    SDL_DestroyWindow(w);
    return nullptr;
  }
  return w;
}

}  // namespace

bool parseGlApi(const std::string& name, GlApi& out) {
  if (name == "gl33") out = GlApi::Core33;
  else if (name == "gles3") out = GlApi::Gles3;
  else return false;
  return true;
}

bool Frontend::init(const WindowOptions& options, Engine& engine, std::string* error) {
  if (engine_) return true;
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (options.audio ? SDL_INIT_AUDIO : 0u);
  if (SDL_InitSubSystem(subsystems) != 0) {
    if (error) *error = std::string("window: SDL does not start: ") + SDL_GetError();
    return false;
  }
  SDL_GLContext ctx = nullptr;
  gles_ = options.gl == GlApi::Gles3;
  window_ = openWindow(options, gles_, &ctx);
  if (!window_ && !gles_) {
    gles_ = true;
    window_ = openWindow(options, true, &ctx);
  }
  if (!window_) {
    if (error)
      *error = std::string(options.gl == GlApi::Gles3 ? "window: no GLES 3 context: "
                                                      : "window: no OpenGL 3.3 or GLES 3 context: ") +
               SDL_GetError();
    SDL_QuitSubSystem(subsystems);
    return false;
  }
  context_ = ctx;
  gl::setGles(gles_);
  std::string why;
  if (!gl::load(&why)) {
    if (error) *error = "window: " + why;
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    context_ = nullptr;
    SDL_QuitSubSystem(subsystems);
    return false;
  }
  const GLubyte* version = gl::glGetString(GL_VERSION);
  glVersion_ = version ? reinterpret_cast<const char*>(version) : "";
  if (!options.offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  renderer_ = std::make_unique<Renderer>(engine);
  if (!renderer_->init(options.fontPath.empty() ? Renderer::kDefaultFont : options.fontPath, &why)) {
    if (error) *error = "renderer: " + why;
    renderer_.reset();
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    context_ = nullptr;
    SDL_QuitSubSystem(subsystems);
    return false;
  }
  engine_ = &engine;
  updateSize();
  engine.addSystem(renderer_.get());
  engine.setScreenCapture(renderer_.get());
  if (options.audio) {
    mixer_ = std::make_unique<MixerOutput>();
    std::string audioError;
    if (mixer_->open(&audioError)) {
      setAudioOutput(mixer_.get());
      // Sources already playing (the music started at load) start sounding.
      for (AudioSource* s : engine.scene().findComponents<AudioSource>(false))
        if (s->isPlaying()) mixer_->play(*s);
    } else {
      std::fprintf(stderr, "springfling: %s; playing without sound\n", audioError.c_str());
      mixer_.reset();
    }
  }
  return true;
}

void Frontend::shutdown() {
  if (!engine_) return;
  if (mixer_) {
    setAudioOutput(nullptr);
    mixer_->close();
    mixer_.reset();
  }
  if (engine_->screenCapture() == renderer_.get()) engine_->setScreenCapture(nullptr);
  engine_->removeSystem(renderer_.get());
  renderer_.reset();
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  engine_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO);
}

void Frontend::updateSize() {
  SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  pixelWidth_ = std::max(1, pixelWidth_);
  pixelHeight_ = std::max(1, pixelHeight_);
  windowWidth_ = std::max(1, windowWidth_);
  windowHeight_ = std::max(1, windowHeight_);
  renderer_->setTargetSize(pixelWidth_, pixelHeight_);
  engine_->app().screenWidth = pixelWidth_;
  engine_->app().screenHeight = pixelHeight_;
}

void Frontend::pointerPressed(float x, float y) {
  if (!engine_) return;
  Vec2 p{x, y};
  engine_->input().pressPointer(p);
  UiLayout layout = layoutUi(engine_->scene(), pixelWidth_, pixelHeight_);
  Button* b = hitTestButton(layout, p);
  pressedOnButton_ = b != nullptr;
  pressedButton_ = b ? b->objectId() : ObjectId{};
  renderer_->setPressedButton(pressedButton_);
}

void Frontend::pointerReleased(float x, float y) {
  if (!engine_) return;
  Vec2 p{x, y};
  engine_->input().releasePointer(p);
  if (pressedOnButton_) {
    UiLayout layout = layoutUi(engine_->scene(), pixelWidth_, pixelHeight_);
    Button* b = hitTestButton(layout, p);
    if (b && b->objectId() == pressedButton_) engine_->queueClick(Ref<Component>(b));
  }
  pressedOnButton_ = false;
  pressedButton_ = {};
  renderer_->setPressedButton({});
}

void Frontend::setPaused(bool paused) {
  // One notification per change: minimising and going to the background may
  // both arrive for one trip away.
  if (paused_ == paused) return;
  paused_ = paused;
  engine_->queuePause(paused);
}

bool Frontend::pumpEvents() {
  if (!engine_) return false;
  bool keepRunning = true;
  SDL_Event e;
  auto toPixels = [&](int x, int y) {
    return Vec2{static_cast<float>(x) * static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_),
                static_cast<float>(y) * static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_)};
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          Vec2 p = toPixels(e.button.x, e.button.y);
          pointerPressed(p.x, p.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          Vec2 p = toPixels(e.button.x, e.button.y);
          pointerReleased(p.x, p.y);
        }
        break;
      case SDL_MOUSEMOTION:
        engine_->input().movePointer(toPixels(e.motion.x, e.motion.y));
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) {
          SDL_Keycode k = e.key.keysym.sym;
          if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
            engine_->input().pressKey(static_cast<char>(k));
          else if (k == SDLK_AC_BACK)
            keepRunning = false;
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            updateSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine_->queueFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            engine_->queueFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            setPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            setPaused(false);
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        setPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setPaused(false);
        break;
      default:
        break;
    }
  }
  return keepRunning;
}

void Frontend::present() {
  if (!engine_) return;
  renderer_->blitToWindow(pixelWidth_, pixelHeight_);
  SDL_GL_SwapWindow(window_);
}

int runWindow(const WindowOptions& options, Engine& engine) {
  Frontend fe;
  std::string error;
  if (!fe.init(options, engine, &error)) {
    std::fprintf(stderr, "springfling: %s\n", error.c_str());
    return 1;
  }
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  const double limit = std::isfinite(options.seconds) && options.seconds > 0 ? options.seconds : 0.0;
  while (!engine.quitRequested()) {
    if (!fe.pumpEvents() || (limit > 0 && engine.time().unscaledTime >= limit)) {
      engine.queueQuit();
      engine.runFrame(1.0f / 60.0f);
      break;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
    last = now;
    engine.runFrame(std::clamp(dt, 0.0f, 0.1f));
    fe.present();
  }
  return 0;
}

}  // namespace sf::frontend
