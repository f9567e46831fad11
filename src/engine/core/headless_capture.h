#pragma once
// The screen capture of a run that draws nothing (headless without
// rendering): there is no frame to save, so a request writes no file and
// fails with a reason the caller reports on standard error.

#include <string>

#include "engine/core/engine.h"

namespace sf {

class HeadlessCapture final : public ScreenCapture {
 public:
  // Writes nothing; false with the reason "nothing was drawn".
  bool capture(const std::string& pngPath, std::string* error) override;
  // How many captures were asked for (and not written).
  int requests() const { return requests_; }

 private:
  int requests_ = 0;
};

// The reason a capture gives when no frame was drawn.
inline constexpr const char* kNothingDrawn = "nothing was drawn (headless run without rendering)";

}  // namespace sf
