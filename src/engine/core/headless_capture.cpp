/*
 * Counts each capture request, then refuses it; a null error is allowed.
 */
#include "engine/core/headless_capture.h"

namespace sf {

bool HeadlessCapture::capture(const std::string& /*pngPath*/, std::string* error) {
  ++requests_;
  if (error) *error = kNothingDrawn;
  return false;
}

}  // namespace sf
