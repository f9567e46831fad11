#pragma once
// The frame loop. One Engine runs one scene; the order of a frame is written
// down in docs/frame.md and kept true here (Engine::runFrame).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/frame_timing.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace sf {

class TweenManager;
class Button;

// The order of the late systems in a frame (docs/frame.md, step 9): the
// animators pose their objects, the particles move on the final poses, then
// the live virtual camera places the main camera; anything else comes last.
enum class LatePhase { Animators, Particles, Cameras, Last };

// A part of the platform that takes part in the frame (physics, cameras,
// animators, particles, rendering, audio). Systems run in the order added,
// except `lateFrame`, which runs by `latePhase` first.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // One fixed physics step of `step` seconds; contact and trigger events of
  // the step are delivered from here, after the step.
  virtual void fixedStep(float /*step*/) {}
  // After the after-update hooks, in the order of `latePhase()`.
  virtual void lateFrame() {}
  virtual LatePhase latePhase() const { return LatePhase::Last; }
  // Draws the frame.
  virtual void render() {}
  // An object or component is about to be deleted.
  virtual void objectDeleted(Object& /*object*/) {}
  // The scene is about to be cleared for a load.
  virtual void sceneUnloading() {}
};

// Writes a picture of the last drawn frame.
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Writes a PNG at the screen's resolution; false with a one-line reason.
  virtual bool capture(const std::string& pngPath, std::string* error) = 0;
};

struct AppInfo {
  std::string dataDir;  // the settings store and every file the game writes
  std::string productName = "springfling";
  int screenWidth = 1080;
  int screenHeight = 1920;
  // The developer aids are on: the on-screen log, the screenshot keys, the
  // push key. Off in a player's game (the keys then do nothing).
  bool developerMode = false;
  // The application's data path: the data folder followed by "/Assets".
  std::string dataPath() const { return dataDir + "/Assets"; }
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that the free accessors (time(), scene(), ...) reach: the one
  // made last (when it goes, the one current before it again), or nullptr.
  static Engine* current();

  Scene& scene() { return scene_; }
  Time& time() { return time_; }
  FrameTiming& frameTiming() { return timing_; }
  Input& input() { return input_; }
  Scheduler& scheduler() { return scheduler_; }
  TweenManager& tweens() { return *tweens_; }
  AppInfo& app() { return app_; }

  // Systems run in the order added (docs/frame.md); one already added is
  // not added again.
  void addSystem(EngineSystem* system);  // not owned
  // Adds a system that the engine owns and deletes last.
  EngineSystem& ownSystem(std::unique_ptr<EngineSystem> system);
  void removeSystem(EngineSystem* system);
  // The first system of type T (or derived from it), or nullptr.
  template <class T>
  T* findSystem() const {
    for (auto* s : systems_)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  void setScreenCapture(ScreenCapture* c) { capture_ = c; }
  ScreenCapture* screenCapture() const { return capture_; }

  // Loads the scene file, replacing the non-persistent content; throws
  // SceneError (one line naming the file and the place) on a bad file.
  // `text`: the file's bytes when the caller has read them already.
  void loadScene(const std::string& path, std::optional<std::string> text = std::nullopt);

  // --- Things that arrive between frames, delivered in the next frame's
  // input phase in the order queued ---
  void queueClick(Ref<Component> button);
  void queuePause(bool paused);
  void queueFocus(bool focused);
  void queueQuit();
  // Runs `fn` in the input phase of the next frame (the driver's commands).
  void queueInput(std::function<void()> fn);
  bool quitRequested() const { return quit_; }

  // --- The same delivered at once, in a frame's input phase (from a queued
  // call) or between frames; what the queued ones run ---
  // A click that reaches the button: Button::click (its calls run only if it
  // is interactable and active).
  void deliverClick(Button& button);
  void deliverPause(bool paused);
  void deliverFocus(bool focused);
  void deliverQuit();

  // Told of every frame and input from now on (a session's recording);
  // nullptr stops it. Not owned.
  void setRecorder(InputRecorder* recorder);
  InputRecorder* recorder() const { return recorder_; }

  // Runs one frame of `unscaledDelta` seconds of real time (the game's clock
  // advances by it times the time scale).
  void runFrame(double unscaledDelta);
  // Runs the frame that ends at `unscaledTime` seconds since the start (a
  // fixed-rate driver passes k / fps, so times do not drift).
  void runFrameAt(double unscaledTime);

 private:
  void deliverQueued();
  void deleteHook(Object& o);
  void runFrameNow(double unscaledDelta);

  Scene scene_;
  Time time_;
  FrameTiming timing_;
  Input input_;
  Scheduler scheduler_{64};
  std::unique_ptr<TweenManager> tweens_;
  AppInfo app_;
  std::vector<EngineSystem*> systems_;
  std::vector<std::unique_ptr<EngineSystem>> owned_;
  std::vector<std::function<void()>> queued_;
  ScreenCapture* capture_ = nullptr;
  InputRecorder* recorder_ = nullptr;
  Engine* previous_ = nullptr;
  bool quit_ = false;
};

// Accessors for the current engine.
Scene& scene();
Engine& engine();
AppInfo& app();

}  // namespace sf
