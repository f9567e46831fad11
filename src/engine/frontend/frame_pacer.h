#pragma once
// Paces the window's frames to the display: where the driver gives vsync the
// swap itself waits for the display and the pacer does nothing; where it does
// not (no vsync, or a swap interval that is accepted but not kept, as on a
// software renderer), it has the loop sleep out the rest of each display
// period. It never spins.
//
//   FramePacer pacer(refreshHz, vsyncAccepted);
//   loop: sleep for pacer.beginFrame(now); ... run, draw, swap ...; pacer.frameShown(now)
//
// Times are seconds on a steady clock. The vsync check: when the first
// kProbeFrames swaps accepted as vsynced came on average in less than half a
// period, the swaps do not wait, and the pacer limits from then on.

namespace sf::frontend {

class FramePacer {
 public:
  static constexpr int kProbeFrames = 30;

  // `refreshHz` <= 0 means unknown (60 is used).
  FramePacer(double refreshHz, bool vsyncAccepted);

  double period() const { return period_; }
  // True while the pacer sleeps out the periods itself.
  bool limiting() const { return limiting_; }

  // A frame is about to start at `now`: how long to sleep first. The caller
  // sleeps that long; a frame that came late does not make the next ones hurry
  // by more than one period.
  double beginFrame(double now);
  // The frame was shown (swapped) at `now`.
  void frameShown(double now);
  // Forget the timing (after the window was away): the next frame is due at once.
  void restart();

 private:
  double period_;
  bool limiting_;
  bool probing_;
  int probed_ = 0;
  double probeStart_ = -1.0;
  double next_ = -1.0;  // when the next frame is due; < 0 when none yet
};

}  // namespace sf::frontend
