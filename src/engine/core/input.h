#pragma once
// Input of one frame. The front end (window events) or the headless driver
// (script commands) fills it before the frame runs; the frame loop clears the
// "went down" flags at the end of the frame.

#include <string>
#include <vector>

#include "engine/base/math.h"

namespace sf {

class Component;

// Told of every frame and every input the engine is given, in the order
// given: a session's recording listens here (app/recorder.h). An input told
// between two frames is the next frame's; one told while a frame runs came
// in that frame's input phase.
class InputRecorder {
 public:
  virtual ~InputRecorder() = default;
  // A frame starts: `seconds` long (`endsAt` false), or ending at `seconds`
  // of unscaled time since the start (`endsAt` true, Engine::runFrameAt).
  virtual void frameStarting(double seconds, bool endsAt) = 0;
  virtual void frameEnded() = 0;
  virtual void pointerPressed(Vec2 at) = 0;
  virtual void pointerReleased(Vec2 at) = 0;
  virtual void keyPressed(char key) = 0;
  // A click that reached the button (Engine::deliverClick).
  virtual void clicked(const Component& button) = 0;
  virtual void pauseDelivered(bool paused) = 0;
  virtual void focusDelivered(bool focused) = 0;
  virtual void quitDelivered() = 0;
};

class Input {
 public:
  // Primary pointer (touch or left mouse button) went down in this frame.
  bool pointerDown() const { return pointerDown_; }
  bool pointerHeld() const { return pointerHeld_; }
  // Pointer position in screen pixels, origin top-left.
  Vec2 pointerPosition() const { return pointerPosition_; }
  // Keyboard key went down in this frame: a letter (either case) or a digit.
  bool keyDown(char key) const;

  void pressPointer(Vec2 at);
  void releasePointer(Vec2 at);
  void movePointer(Vec2 at) { pointerPosition_ = at; }
  void pressKey(char key);
  void endFrame();
  // Told of every press and key from now on; nullptr stops it. Not owned.
  void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

 private:
  InputRecorder* recorder_ = nullptr;
  bool pointerDown_ = false;
  bool pointerHeld_ = false;
  Vec2 pointerPosition_{};
  std::string keysDown_;
};

Input& input();

}  // namespace sf
