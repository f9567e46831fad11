/*
 * Decides how long the loop sleeps before each frame, from a schedule of due times and a one-time
 * check of vsync.
 */
#include "engine/frontend/frame_pacer.h"

#include <algorithm>

namespace sf::frontend {

FramePacer::FramePacer(double refreshHz, bool vsyncAccepted)
    : period_(1.0 / (refreshHz > 0.0 ? std::clamp(refreshHz, 20.0, 1000.0) : 60.0)),
      limiting_(!vsyncAccepted),
      probing_(vsyncAccepted) {}

double FramePacer::beginFrame(double now) {
  if (!limiting_) return 0.0;
  // More than a period behind, the schedule restarts at `now` instead of catching up.
  if (next_ < 0.0 || next_ < now - period_) next_ = now;
  const double sleep = std::max(0.0, next_ - now);
  next_ += period_;
  return sleep;
}

void FramePacer::frameShown(double now) {
  if (!probing_) return;
  if (probeStart_ < 0.0) {
    probeStart_ = now;
    return;
  }
  if (++probed_ < kProbeFrames) return;
  probing_ = false;
  // At 60 Hz, 30 swaps in under 0.25 s switch limiting on.
  limiting_ = (now - probeStart_) / kProbeFrames < period_ * 0.5;
}

void FramePacer::restart() {
  next_ = -1.0;
  if (probing_) {
    probed_ = 0;
    probeStart_ = -1.0;
  }
}

}  // namespace sf::frontend
