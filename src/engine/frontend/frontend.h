#pragma once
// The window front end: an SDL2 window with a GL context, the renderer, the
// mixer sound output and screen captures, with window events turned into the
// engine's input.
//
// Use (window mode):
//   sf::Engine engine;  ... install the runtime, load the scene ...
//   sf::frontend::WindowOptions w;            // 540x960 portrait by default
//   w.width = 540; w.height = 960; w.fullscreen = false;
//   return sf::frontend::runWindow(w, engine);  // until the window closes or the game quits
//
// Use (headless driver drawing every frame, so captures work):
//   sf::frontend::Frontend fe;
//   WindowOptions w; w.offscreen = true; w.width = 1080; w.height = 1920; w.audio = false;
//   std::string err;
//   if (!fe.init(w, engine, &err)) { report err; }
//   ... engine.runFrame(dt) as scripted; each frame's render phase draws ...
//   fe.shutdown();  // or let it go out of scope, before the engine
//
// init() installs into the engine: the renderer as an engine system (its
// render phase draws), the renderer as the screen capture, the mixer as the
// audio output (when w.audio), and sets the engine's screen size to the
// window's size in pixels (kept up to date on resizes). shutdown() removes all
// of them again. The Frontend must not outlive the Engine.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/recorder.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

struct SDL_Window;
union SDL_Event;

namespace sf::frontend {

class Renderer;
class MixerOutput;

// The OpenGL flavour of the context. Core33: desktop OpenGL 3.3 core, and
// GLES 3.0 when the driver has no such context. Gles3: OpenGL ES 3.0 only,
// the phones' API (the same shaders, with an ES header).
enum class GlApi { Core33, Gles3 };

// "gl33" / "gles3" -> the API; false for any other name.
bool parseGlApi(const std::string& name, GlApi& out);

struct WindowOptions {
  int width = 540;  // window size in pixels (portrait by default)
  int height = 960;
  bool fullscreen = false;  // desktop fullscreen
  // No window on screen: SDL's "offscreen" video driver (EGL), for tests and
  // the headless driver; set before SDL starts video.
  bool offscreen = false;
  bool audio = true;  // open the sound device (SDL_AUDIODRIVER=dummy works headless)
  // Records the session's mix into this WAV file (16-bit stereo): what the
  // device plays, or, when no device opens, the mix rendered on the frame
  // clock. "" = none.
  std::string audioOut;
  bool vsync = true;  // window mode: frames on the display's refresh (else a limiter at its rate)
  GlApi gl = GlApi::Core33;
  std::string title = "springfling";
  std::string iconPath;  // a PNG shown as the window's icon; "" = none
  std::string fontPath;  // "" = the system CJK font (Renderer::kDefaultFont)
  // runWindow: ends after this many seconds of unscaled game time as if the
  // window had been closed; 0 plays until it is closed.
  double seconds = 0.0;
};

class Frontend {
 public:
  Frontend();
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // Opens the window and GL context (options.gl). False with a one-line
  // reason (no display, no GL); nothing is installed then.
  bool init(const WindowOptions& options, Engine& engine, std::string* error);
  // Ends everything init() installed; false with a one-line reason when the
  // recording of the mix could not be written.
  bool shutdown(std::string* error = nullptr);
  bool initialised() const { return engine_ != nullptr; }

  // Handles the window's events: pointer, keys, resizes, focus, background,
  // quit. Returns false once the window was closed or Esc (the phone's back
  // key) was pressed: the caller then queues the engine's quit and ends.
  //
  // Trips away go to the game as on the phone: minimising (or the app going
  // to the background) sends the focus notification false, then the pause
  // notification true; restoring sends the pause notification false, then the
  // focus notification true once the window has the keyboard focus again. A
  // focus lost without minimising sends only the focus notification. Each
  // notification goes once per change. F11 and Alt+Enter toggle fullscreen.
  bool pumpEvents();
  // True while the window is minimised (or the app is in the background).
  bool away() const { return away_; }
  // Sleeps in the window system's event wait (no frames, the sound paused)
  // until the window comes back; false when it was closed meanwhile.
  bool waitWhileAway();
  bool fullscreen() const;
  void setFullscreen(bool on);
  // The display's refresh rate in Hz, 0 when unknown.
  int refreshRate() const;
  // True when the driver accepted a swap interval of 1 (vsync).
  bool vsyncAccepted() const { return vsync_; }
  // Shows the frame the renderer drew in the engine's render phase.
  void present();

  Renderer& renderer() { return *renderer_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  bool gles() const { return gles_; }
  // The context's GL_VERSION text ("4.5 (Core Profile) Mesa ...", "OpenGL ES 3.2 Mesa ...").
  const std::string& glVersion() const { return glVersion_; }

  // Pointer handling as the window does it, in pixels from the top-left of
  // the drawable: press, release (a press and release on the same button
  // queues its click). For tests and scripted input.
  void pointerPressed(float x, float y);
  void pointerReleased(float x, float y);

 private:
  void updateSize();
  // Ends the renderer, the context and the window, then the SDL subsystems.
  void closeWindow(std::uint32_t subsystems);
  void setPaused(bool paused);
  void setFocused(bool focused);
  void goAway();
  void comeBack();
  // Handles one event; false when it ends the game.
  bool handle(const SDL_Event& e);

  Engine* engine_ = nullptr;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<MixerOutput> mixer_;
  // With audioOut and no device: the mix rendered on the frame clock.
  std::unique_ptr<SoftMixer> fileMixer_;
  std::unique_ptr<MixRecorder> recorder_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  int windowWidth_ = 0, windowHeight_ = 0;
  bool gles_ = false;
  std::string glVersion_;
  bool paused_ = false;
  bool focused_ = false;
  bool away_ = false;
  bool vsync_ = false;
  ObjectId pressedButton_{};
  bool pressedOnButton_ = false;
};

// Plays in a window until it is closed or the game quits: events, one engine
// frame of the real elapsed time (at most 0.1 s), present, paced to the
// display (FramePacer); while the window is minimised no frame runs and the
// store is saved; with `options.seconds` it ends by itself once that much
// game time has run. Returns the process exit code (0, or 1 when the window
// cannot be opened).
int runWindow(const WindowOptions& options, Engine& engine);

// True when a window can be opened: SDL finds a display (not the offscreen or
// dummy drivers). False with SDL's reason.
bool displayAvailable(std::string* why);

// Shows `message` in the window system's error box, titled "springfling",
// and returns once the player has closed it; false with the reason where no
// box can be shown (no display, the offscreen or dummy drivers).
bool showErrorBox(const std::string& message, std::string* why);

}  // namespace sf::frontend
