/*
 * Holds one frame's pointer and key state: presses stay set until endFrame clears them, and a
 * press, release or key is told to the recorder before the state changes.
 */
#include "engine/core/input.h"

#include <cctype>

namespace sf {

namespace {
// The cast matters: toupper is undefined for negative char values.
char normal(char k) { return static_cast<char>(std::toupper(static_cast<unsigned char>(k))); }
}  // namespace

bool Input::keyDown(char key) const { return keysDown_.find(normal(key)) != std::string::npos; }

void Input::pressPointer(Vec2 at) {
  if (recorder_) recorder_->pointerPressed(at);
  pointerDown_ = true;
  pointerHeld_ = true;
  pointerPosition_ = at;
}

void Input::releasePointer(Vec2 at) {
  if (recorder_) recorder_->pointerReleased(at);
  pointerHeld_ = false;
  pointerPosition_ = at;
}

void Input::pressKey(char key) {
  if (recorder_) recorder_->keyPressed(key);
  if (!keyDown(key)) keysDown_.push_back(normal(key));
}

void Input::endFrame() {
  pointerDown_ = false;
  keysDown_.clear();
}

}  // namespace sf
