#pragma once
// Input of one frame. The front end (window events) or the headless driver
// (script commands) fills it before the frame runs; the frame loop clears the
// "went down" flags at the end of the frame.

#include <string>
#include <vector>

#include "engine/base/math.h"

namespace sf {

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

 private:
  bool pointerDown_ = false;
  bool pointerHeld_ = false;
  Vec2 pointerPosition_{};
  std::string keysDown_;
};

Input& input();

}  // namespace sf
