#pragma once
// The clocks of the frame loop. All are in seconds.

#include <cstdint>

namespace sf {

class Time {
 public:
  // Scaled time since the start: frozen while the time scale is 0.
  double time = 0.0;
  // Real frame time since the start, unaffected by the time scale.
  double unscaledTime = 0.0;
  // Physics time: advances by whole fixed steps.
  double fixedTime = 0.0;
  float deltaTime = 0.0f;          // scaled length of this frame
  float unscaledDeltaTime = 0.0f;  // real length of this frame
  float fixedDeltaTime = 0.02f;    // physics step
  float timeScale = 1.0f;
  std::uint64_t frameCount = 0;
  // Scaled time not yet consumed by physics steps (less than one step).
  double physicsBacklog = 0.0;
  // The same in steps, 0 to <1: how far the scaled clock is past the last
  // physics step, for blending poses between steps.
  float stepFraction = 0.0f;
};

// The running engine's clocks.
Time& time();

}  // namespace sf
