#pragma once
// Turns the length of a frame into whole fixed physics steps. The length comes
// in as seconds of real time: k / fps apart from the headless driver, wall
// time from the window. Out come the frame's scaled delta, the number of
// physics steps to run and how far the scaled clock is past the last step.
//
// The cap: a frame is played as at most `maxSteps` fixed steps of real time
// (0.2 s with the defaults). A longer frame — a hitch, or an app resumed after
// a long pause, say 10 s — is played as exactly that long: the scaled clock,
// the physics, the tweens and the timed calls advance by the capped length
// times the time scale, and the rest of the frame is skipped by all of them
// alike (`Frame::skipped`), so physics never falls behind the scaled clock.
// At time scale 1 a frame runs at most `maxSteps` steps; at time scale s at
// most about s times as many.

namespace sf {

class FrameTiming {
 public:
  static constexpr double kDefaultStep = 0.02;  // seconds
  static constexpr int kDefaultMaxSteps = 10;

  struct Frame {
    double delta = 0.0;     // scaled seconds the game clocks advance this frame
    int steps = 0;          // fixed steps to run this frame, each of step() seconds
    double fraction = 0.0;  // 0 to <1: the scaled time since the last step, in steps
    double skipped = 0.0;   // real seconds beyond the cap, played by nothing
  };

  // The fixed step in seconds, > 0 (the scene's `fixedStep`).
  void setStep(double seconds);
  double step() const { return step_; }
  // The longest frame, in fixed steps of real time, >= 1.
  void setMaxSteps(int steps);
  int maxSteps() const { return maxSteps_; }

  // Plays one frame of `unscaledDelta` real seconds (>= 0) at `timeScale`
  // (>= 0; 0 runs no step and keeps the backlog).
  Frame advance(double unscaledDelta, double timeScale);

  // Scaled seconds not yet consumed by a step: 0 to less than one step.
  double backlog() const { return backlog_; }

 private:
  double step_ = kDefaultStep;
  int maxSteps_ = kDefaultMaxSteps;
  double backlog_ = 0.0;
};

}  // namespace sf
