#include "engine/core/frame_timing.h"

#include <algorithm>
#include <cmath>

namespace sf {

void FrameTiming::setStep(double seconds) {
  if (seconds > 0.0 && std::isfinite(seconds)) step_ = seconds;
}

void FrameTiming::setMaxSteps(int steps) { maxSteps_ = std::max(steps, 1); }

FrameTiming::Frame FrameTiming::advance(double unscaledDelta, double timeScale) {
  Frame f;
  // A negative or non-finite length or scale plays as nothing.
  const double real = unscaledDelta > 0.0 && std::isfinite(unscaledDelta) ? unscaledDelta : 0.0;
  const double scale = timeScale > 0.0 && std::isfinite(timeScale) ? timeScale : 0.0;
  const double longest = static_cast<double>(maxSteps_) * step_;
  const double played = std::min(real, longest);
  f.skipped = real - played;
  f.delta = played * scale;

  backlog_ += f.delta;
  // A small tolerance keeps 0.02 s steps aligned with 1/50 s frames despite
  // rounding.
  while (backlog_ + 1e-9 >= step_) {
    backlog_ -= step_;
    ++f.steps;
  }
  if (backlog_ < 0.0) backlog_ = 0.0;
  f.fraction = backlog_ / step_;
  return f;
}

}  // namespace sf
