/*
 * Puts an engine on screen: opens a window with a GL context, plugs a renderer and sound output
 * into the engine, and turns window events into engine input. init() must succeed first, since
 * engine_ doubles as the mark that everything is installed, and shutdown() undoes it in an order
 * that leaves the engine no pointer to a dead object. runWindow() drives the loop: wait, pump
 * events, run a frame, present. Events set the shared away, paused and focused flags, and the loop
 * reads the away flag after each frame to decide whether to sleep until the window returns.
 */
#include "engine/frontend/frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <SDL2/SDL.h>

#include "engine/core/audio.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"
#include "engine/frontend/frame_pacer.h"
#include "engine/frontend/gl.h"
#include "engine/frontend/mixer_output.h"
#include "engine/frontend/png.h"
#include "engine/frontend/renderer.h"
#include "engine/frontend/ui_layout.h"

namespace sf::frontend {

Frontend::Frontend() = default;
Frontend::~Frontend() { shutdown(); }

namespace {

// Tries one flavour of context and leaves nothing behind on failure: without a context the window
// is destroyed again, so the caller can simply call once more with the other flavour.
SDL_Window* openWindow(const WindowOptions& o, bool gles, SDL_GLContext* ctx) {
  // GL attributes are global to SDL and outlast a window, so a second try would otherwise start
  // from the settings of the first.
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
  // The window's own buffer needs no depth: the scene is drawn into the renderer's frame buffer
  // and only blitted here.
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

// The window's icon from a PNG; a picture that cannot be read leaves the
// window system's own icon (said once on standard error).
void setIcon(SDL_Window* window, const std::string& path) {
  Picture icon;
  std::string error;
  if (!readPng(path, icon, &error)) {
    std::fprintf(stderr, "springfling: no window icon: %s\n", error.c_str());
    return;
  }
  // The surface borrows the pixels of `icon` instead of copying them, so `icon` has to live until
  // the surface is freed. The pitch is four bytes a pixel: a 64 pixel wide icon has rows of 256
  // bytes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

}  // namespace

// Names match exactly, case included; on any other name `out` keeps the value it had.
bool parseGlApi(const std::string& name, GlApi& out) {
  if (name == "gl33") out = GlApi::Core33;
  else if (name == "gles3") out = GlApi::Gles3;
  else return false;
  return true;
}

bool Frontend::init(const WindowOptions& options, Engine& engine, std::string* error) {
  // A second call while running succeeds without looking at the new options; shutdown() has to
  // come first for them to count.
  if (engine_) return true;
  // SDL picks its video driver while the video subsystem starts, so the hint must be set before
  // that.
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (options.audio ? SDL_INIT_AUDIO : 0u);
  if (SDL_InitSubSystem(subsystems) != 0) {
    if (error) *error = std::string("window: SDL does not start: ") + SDL_GetError();
    return false;
  }
  SDL_GLContext ctx = nullptr;
  gles_ = options.gl == GlApi::Gles3;
  window_ = openWindow(options, gles_, &ctx);
  // Only a request for desktop GL falls back to ES. gles_ is switched along with it, because the
  // loader set up below has to match the context that was really made.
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
    // engine_ is still null here, so shutdown() would return at once; until it is set, failures
    // clean up through closeWindow() directly.
    closeWindow(subsystems);
    return false;
  }
  const GLubyte* version = gl::glGetString(GL_VERSION);
  // glGetString returns null on an error, and a std::string must not be built from null.
  glVersion_ = version ? reinterpret_cast<const char*>(version) : "";
  vsync_ = false;
  if (!options.offscreen) {
    // The swap interval is requested only when vsync is wanted, and vsync_ records whether the
    // driver agreed. runWindow() hands that answer to the pacer. Offscreen it stays false.
    vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
  }
  renderer_ = std::make_unique<Renderer>(engine);
  if (!renderer_->init(options.fontPath.empty() ? Renderer::kDefaultFont : options.fontPath, &why)) {
    if (error) *error = "renderer: " + why;
    closeWindow(subsystems);
    return false;
  }
  if (!options.iconPath.empty() && !options.offscreen) setIcon(window_, options.iconPath);
  // Set before updateSize(), which writes the screen size through engine_. From here on shutdown()
  // can undo the whole setup.
  engine_ = &engine;
  updateSize();
  engine.addSystem(renderer_.get());
  engine.setScreenCapture(renderer_.get());
  std::string audioError;
  if (options.audio) {
    mixer_ = std::make_unique<MixerOutput>();
    if (mixer_->open(&audioError)) {
      setAudioOutput(mixer_.get());
      // Sources already playing (the music started at load) start sounding.
      startPlayingSources(engine.scene(), *mixer_);
    } else {
      // A missing sound device is not fatal: the game goes on silent, and a null mixer_ is what
      // sends a requested recording down the frame-clock path below.
      std::fprintf(stderr, "springfling: %s; playing without sound\n", audioError.c_str());
      mixer_.reset();
    }
  }
  if (!options.audioOut.empty()) {
    bool recording = false;
    if (mixer_) {
      recording = mixer_->record(options.audioOut, &audioError);
    } else {
      fileMixer_ = std::make_unique<SoftMixer>();
      recorder_ = std::make_unique<MixRecorder>(*fileMixer_);
      recording = recorder_->open(options.audioOut, false, &audioError);
      if (recording) {
        setAudioOutput(fileMixer_.get());
        startPlayingSources(engine.scene(), *fileMixer_);
        // As an engine system the recorder advances with the frames, as no device is there to pull
        // the mix.
        engine.addSystem(recorder_.get());
      }
    }
    if (!recording) {
      if (error) *error = "--audio-out: " + audioError;
      // Called without `error`, so the reason stored just above survives.
      shutdown();
      return false;
    }
  }
  return true;
}

bool Frontend::shutdown(std::string* error) {
  if (!engine_) return true;
  bool ok = true;
  std::string why;
  if (mixer_) {
    // The engine must let go of the output before the mixer behind it is destroyed.
    setAudioOutput(nullptr);
    ok = mixer_->stopRecording(&why);
    mixer_->close();
    mixer_.reset();
  }
  if (recorder_) {
    setAudioOutput(nullptr);
    engine_->removeSystem(recorder_.get());
    // close() stands on the left so that it runs even when `ok` is already false. The recorder
    // goes before fileMixer_, which it was built on.
    ok = recorder_->close(&why) && ok;
    recorder_.reset();
    fileMixer_.reset();
  }
  if (!ok && error) *error = "--audio-out: " + why;
  // Cleared only if it is still this renderer; a capture installed by someone else since then
  // stays.
  if (engine_->screenCapture() == renderer_.get()) engine_->setScreenCapture(nullptr);
  engine_->removeSystem(renderer_.get());
  closeWindow(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO);
  engine_ = nullptr;
  paused_ = focused_ = away_ = false;
  return ok;
}

// Also serves a half-finished init(), hence the null checks. The renderer goes first, while its
// context still exists, then the context, then the window.
void Frontend::closeWindow(std::uint32_t subsystems) {
  renderer_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(subsystems);
}

// Keeps two sizes: the drawable in pixels, which the renderer and the engine use, and the window
// in the units mouse events come in. They differ on high-DPI displays. Both are at least 1, as
// handle() divides by the window size.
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
  // The button is remembered by id, not by pointer, so nothing dangles if it is destroyed before
  // the release.
  pressedButton_ = b ? b->objectId() : ObjectId{};
  renderer_->setPressedButton(pressedButton_);
}

void Frontend::pointerReleased(float x, float y) {
  if (!engine_) return;
  Vec2 p{x, y};
  engine_->input().releasePointer(p);
  if (pressedOnButton_) {
    // The layout is worked out afresh, since buttons may have moved or vanished since the press.
    // Pressing one button and releasing over another, or over none, queues no click.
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

void Frontend::setFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  engine_->queueFocus(focused);
}

void Frontend::goAway() {
  // As the phone does when the game leaves the screen: the focus goes first,
  // then the pause.
  setFocused(false);
  // Both setters ignore a repeated value, so a second event for the same trip queues nothing; the
  // check below does the same for the mixer.
  setPaused(true);
  if (away_) return;
  away_ = true;
  if (mixer_) mixer_->setPaused(true);
}

void Frontend::comeBack() {
  // Makes a maximise of a window that never went away harmless, as that event also leads here.
  if (!away_) return;
  away_ = false;
  if (mixer_) mixer_->setPaused(false);
  setPaused(false);
  // The focus follows once the window has the keyboard again (at once when
  // it already has).
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) setFocused(true);
}

bool Frontend::fullscreen() const {
  // The desktop fullscreen flag is made of more than one bit, one shared with plain fullscreen, so
  // all of them have to match.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Frontend::setFullscreen(bool on) {
  if (!window_ || fullscreen() == on) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    std::fprintf(stderr, "springfling: cannot %s fullscreen: %s\n", on ? "go" : "leave", SDL_GetError());
  updateSize();
}

int Frontend::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  // SDL gives a negative index when it cannot tell the window's display; the first display is
  // asked then.
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool Frontend::handle(const SDL_Event& e) {
  auto toPixels = [&](int x, int y) {
    // Scales window units to drawable pixels: with a window 540 wide and a drawable 1080 wide, x =
    // 100 becomes 200.
    return Vec2{static_cast<float>(x) * static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_),
                static_cast<float>(y) * static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_)};
  };
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !away_) {
        Vec2 p = toPixels(e.button.x, e.button.y);
        pointerPressed(p.x, p.y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && !away_) {
        Vec2 p = toPixels(e.button.x, e.button.y);
        pointerReleased(p.x, p.y);
      }
      break;
    case SDL_MOUSEMOTION:
      engine_->input().movePointer(toPixels(e.motion.x, e.motion.y));
      break;
    case SDL_KEYDOWN: {
      // A held key sends repeats; dropping them makes one press count once and keeps a held F11
      // from flipping fullscreen back and forth.
      if (e.key.repeat) break;
      const SDL_Keycode k = e.key.keysym.sym;
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) setFullscreen(!fullscreen());
      else if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return false;
      else if (!alt && ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)))
        engine_->input().pressKey(static_cast<char>(k));
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          updateSize();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Ignored while away, so the game never gets the focus before its pause has ended;
          // comeBack() asks for the keyboard state itself.
          if (!away_) setFocused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          setFocused(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          goAway();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          comeBack();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      goAway();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      comeBack();
      break;
    default:
      break;
  }
  return true;
}

bool Frontend::pumpEvents() {
  if (!engine_) return false;
  bool keepRunning = true;
  SDL_Event e;
  // The queue is emptied even after a quit event, and a later event cannot turn the result back to
  // true.
  while (SDL_PollEvent(&e))
    if (!handle(e)) keepRunning = false;
  return keepRunning;
}

bool Frontend::waitWhileAway() {
  if (!engine_) return false;
  SDL_Event e;
  // SDL_WaitEvent sleeps in the window system's wait; nothing runs meanwhile.
  while (away_) {
    // A failed wait counts as a closed window, since looping on would spin without sleeping.
    if (!SDL_WaitEvent(&e)) return false;
    if (!handle(e)) return false;
  }
  return true;
}

void Frontend::present() {
  if (!engine_) return;
  renderer_->blitToWindow(pixelWidth_, pixelHeight_);
  SDL_GL_SwapWindow(window_);
}

namespace {

// A monotonic clock, unaffected by changes to the system time. Its zero is arbitrary, so only
// differences mean anything.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int runWindow(const WindowOptions& options, Engine& engine) {
  Frontend fe;
  std::string error;
  if (!fe.init(options, engine, &error)) {
    std::fprintf(stderr, "springfling: %s\n", error.c_str());
    return 1;
  }
  FramePacer pacer(fe.refreshRate(), fe.vsyncAccepted());
  double last = steadySeconds();
  // Zero, negative, infinite and NaN lengths all become 0, which means no limit.
  const double limit = std::isfinite(options.seconds) && options.seconds > 0 ? options.seconds : 0.0;
  auto quit = [&] {
    engine.queueQuit();
    // The loop is left right after this, so the queued quit gets one last frame of its own, with a
    // fixed step.
    engine.runFrame(1.0f / 60.0f);
  };
  while (!engine.quitRequested()) {
    // Sleeping comes before the events are read, so the frame works with the newest input.
    if (double sleep = pacer.beginFrame(steadySeconds()); sleep > 0.0)
      std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    if (!fe.pumpEvents() || (limit > 0 && engine.time().unscaledTime >= limit)) {
      quit();
      break;
    }
    const double now = steadySeconds();
    // Whole microseconds: a recording keeps a frame's length in three bytes.
    const double dt = std::round(std::clamp(now - last, 0.0, 0.1) * 1e6) / 1e6;
    last = now;
    engine.runFrame(dt);
    fe.present();
    pacer.frameShown(steadySeconds());
    if (fe.away()) {
      // The pause went to the game in this frame; a process in the
      // background may be ended without a word, so the store is saved now.
      store().save();
      if (!fe.waitWhileAway()) {
        quit();
        break;
      }
      // The time away is no frame time: the game goes on where it stopped.
      last = steadySeconds();
      pacer.restart();
    }
  }
  // Shut down by hand rather than by the destructor, so that a recording that failed to be written
  // is reported and gives exit code 1.
  if (!fe.shutdown(&error)) {
    std::fprintf(stderr, "springfling: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

bool displayAvailable(std::string* why) {
  // Without either variable SDL would only find its offscreen driver (after
  // a noisy try at Wayland); a driver named in SDL_VIDEODRIVER is tried as asked.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    if (why) *why = "DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
  }
  // Starts video just to see which driver SDL settles on. SDL counts subsystem starts, so the quit
  // at the end leaves video running for anyone who had already started it.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  bool ok = !name.empty() && name != "offscreen" && name != "dummy" && SDL_GetNumVideoDisplays() > 0;
  if (!ok && why) *why = name.empty() ? std::string("no video driver") : "the video driver is \"" + name + "\"";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

bool showErrorBox(const std::string& message, std::string* why) {
  if (!displayAvailable(why)) return false;
  // Works although displayAvailable() has just quit video: SDL allows a simple message box without
  // an initialised video subsystem.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "springfling", message.c_str(), nullptr) == 0) return true;
  if (why) *why = SDL_GetError();
  return false;
}

}  // namespace sf::frontend
