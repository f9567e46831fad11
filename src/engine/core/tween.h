#pragma once
// Tweens: values animated from their current value to an end value over a
// duration in seconds, with an easing, optional loops and update and
// completion callbacks. Everything runs on the main thread.
//
// Time
// - The frame loop calls TweenManager::update(scaledDelta, unscaledDelta) once
//   per frame, after the frame's per-frame hooks. A tween advances by the
//   scaled delta (by the unscaled one after setIgnoreTimeScale()), so a time
//   scale of 0 freezes it.
// - Frame rule: a tween created in frame N - before frame N's update() (in a
//   per-frame hook, a contact or click handler) or inside a tween callback
//   during it - is first advanced by frame N+1's update(). Precisely, update()
//   advances exactly the tweens that already existed when the previous
//   update() returned; newer ones are left untouched by it (no value written,
//   no callback). So a tween of duration d > 0 created in a frame whose time
//   is t completes in the first frame whose time is >= t + d, and a tween
//   chained in a completion callback counts from the frame that completed the
//   first one. Tweens created before the first update() count as created in
//   the first frame.
// - The comparison is exact, as for timed calls: frame deltas are summed in
//   double precision, so three frames of 0.1f s (0.30000000447) do not reach
//   a duration of 0.3f s (0.30000001192) and the tween ends in the fourth.
// - A delta that is zero, negative or not finite counts as zero: the tween
//   stays where it is and no value is written and no callback runs for it in
//   that update (this is what freezes tweens at time scale 0).
//
// Values
// - The start value is read through the getter when the tween is created;
//   every update that advances the tween writes the current value through the
//   setter and then runs the update callback.
// - On completion the exact end value is written (not an eased
//   approximation), then the update callback runs, then the completion
//   callback.
// - Integers are interpolated in double precision and rounded to the nearest
//   whole number, halves away from zero.
// - Rotations (rotateTo) go to absolute Euler angles in degrees the shorter
//   way: the start rotation is read as Euler angles, each axis' delta to the
//   end angle is wrapped into (-180, 180], the angles are interpolated per
//   axis and written as a quaternion. The completion writes
//   Quat::fromEuler(endEuler).
// - A duration of zero or less (or not a number) completes the tween at the
//   first update that advances it, whatever its loops: the end value is written, the update
//   callback runs once, then the completion callback once.
//
// Loops
// - setLoopCount(count, type): count is the total number of plays (1 = no
//   repeat, 0 counts as 1); -1 (any negative count) plays forever.
//   Restart jumps back to the start value at the start of each play; Yoyo
//   plays forwards and backwards in turn. The easing applies to each play on
//   its own: a backward play runs from the end value to the start value with
//   the same easing. Time past the end of a play carries into the next one,
//   however many plays a long frame passes; the update callback runs once per
//   update. The completion callback runs only after the last play, and the
//   value written then is where the last play ends (the start value for a yoyo
//   with an even count).
//
// Kills and callbacks
// - kill(target, complete) stops every tween whose target is `target`.
//   Without complete they stop where they stand and run no callback. With
//   complete each one first jumps to its final value (for endless loops: the
//   end value), runs its update callback, then its completion callback.
//   Tweens without a target (target 0) are never reached by a target kill.
// - Callbacks may start new tweens and kill any tween, including the one whose
//   callback is running; a killed tween never runs another callback. Removal
//   is deferred to the end of the update, so nothing is destroyed while it
//   runs. A tween created inside a kill's completion callback is not killed by
//   that same kill.
// - A tween that is completing (its final update callback is running) is no
//   longer active, but a kill from that callback still reaches it: without
//   complete it cancels the pending completion callback; with complete it
//   changes nothing (it is completing already). Either way it is counted.
//
// References
// - to() and rotateTo() return the new tween by reference for setting it up in
//   a chain (setEasing, setLoopCount, setTarget, onUpdate, onComplete). The reference
//   is valid until the next update() or killAll(); keep the TweenId to refer to
//   a tween later. (The storage behind an old reference is never freed while
//   the manager lives, but it may by then hold another tween.)
//
// Memory: tweens live in storage that the manager reuses, and their value
// writers and callbacks are kept inside the tween (InlineFunction), so that
// neither an update nor starting a tween allocates once the storage has
// grown to the busiest moment's count; only a callback bigger than its room
// (64 bytes of captures) goes to the heap.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/inline_function.h"
#include "engine/base/math.h"

namespace sf {

enum class Ease { Linear, InQuad, OutQuad, InOutSine, OutExpo };

// The easing of a new tween.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1]; t is clamped into [0, 1] first (NaN counts
// as 0). Exactly 0 at 0 and exactly 1 at 1 for every easing.
//   Linear t; InQuad t^2; OutQuad t(2 - t); InOutSine -(cos(pi t) - 1) / 2;
//   OutExpo 1 - 2^(-10 t) (1 at t = 1).
float applyEase(Ease e, float t);

enum class LoopType { Restart, Yoyo };

// The object a tween animates, as a key chosen by the caller; 0 = no target.
using TweenTarget = std::uint64_t;

// Identifies one tween for the manager's lifetime; ids are never reused. A
// type of its own so that kill(TweenId) and kill(TweenTarget) cannot be mixed
// up. TweenId::None is never a live tween.
enum class TweenId : std::uint64_t { None = 0 };

class TweenManager;

namespace tween_detail {
// Whether a callable can be called (an empty std::function cannot).
template <class F>
bool callable(const F& f) {
  if constexpr (requires { static_cast<bool>(f); }) return static_cast<bool>(f);
  else return true;
}
// The value a getter gives, or `fallback` for an empty std::function.
template <class G, class V>
V read(G& get, V fallback) {
  if (!callable(get)) return fallback;
  return get();
}
inline float lerp(float a, float b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  return a + (b - a) * e;
}
// Integers go in double precision, rounded, halves away from zero.
int lerp(int a, int b, float e);
inline Vec3 lerp(Vec3 a, Vec3 b, float e) { return {lerp(a.x, b.x, e), lerp(a.y, b.y, e), lerp(a.z, b.z, e)}; }
inline Color lerp(Color a, Color b, float e) {
  return {lerp(a.r, b.r, e), lerp(a.g, b.g, e), lerp(a.b, b.b, e), lerp(a.a, b.a, e)};
}
// A rotation to absolute Euler angles the shorter way per axis.
struct Turn {
  Quat start;
  Vec3 startEuler;
  Vec3 delta;
  Quat end;
};
Turn turnTo(Quat start, Vec3 endEuler);
Quat turnAt(const Turn& t, float e);
}  // namespace tween_detail

// A getter whose value a tween can animate: float, int, Vec3 or Color.
template <class Get>
concept TweenValueGetter = std::invocable<Get&> &&
    (std::same_as<std::remove_cvref_t<std::invoke_result_t<Get&>>, float> ||
     std::same_as<std::remove_cvref_t<std::invoke_result_t<Get&>>, int> ||
     std::same_as<std::remove_cvref_t<std::invoke_result_t<Get&>>, Vec3> ||
     std::same_as<std::remove_cvref_t<std::invoke_result_t<Get&>>, Color>);

class Tween {
 public:
  Tween& setEasing(Ease e);
  // count = total plays; -1 = forever.
  Tween& setLoopCount(int count, LoopType type = LoopType::Restart);
  Tween& setTarget(TweenTarget target);
  // Advance by the unscaled delta, so that the tween keeps running at time
  // scale 0.
  Tween& setIgnoreTimeScale(bool ignore = true);
  using Callback = InlineFunction<void()>;
  using Writer = InlineFunction<void(float)>;
  Tween& onUpdate(Callback fn);
  Tween& onComplete(Callback fn);

  TweenId id() const { return id_; }
  TweenTarget target() const { return target_; }
  Ease ease() const { return ease_; }
  float duration() const { return duration_; }

 private:
  friend class TweenManager;
  Tween() = default;

  // Where the last play ends: 1 (the end value) or 0 (the start value).
  float finalProgress() const;

  // Writes the value for eased progress e of the way from start to end; e == 0
  // writes the start value and e == 1 the end value exactly.
  Writer write_;
  Callback onUpdate_;
  Callback onComplete_;
  TweenId id_ = TweenId::None;
  TweenTarget target_ = 0;
  float duration_ = 0.0f;
  double elapsed_ = 0.0;    // time into the current play
  double playsDone_ = 0.0;  // finished plays (finite loops only)
  int loops_ = 1;           // total plays, -1 = forever
  Ease ease_ = kDefaultEase;
  LoopType loopType_ = LoopType::Restart;
  bool backward_ = false;  // current play of a yoyo runs end -> start
  bool ignoreTimeScale_ = false;
  bool ended_ = false;        // no longer running (finished, killed, or completing now)
  bool dead_ = false;         // runs no further callback
  std::uint64_t bornAt_ = 0;  // updates finished when it was created
  std::uint32_t onUpdateSerial_ = 0;
  std::uint32_t onCompleteSerial_ = 0;
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Generic tweens of a value reached through a getter and a setter: the start
  // value is read through `get` now; each update writes through `set`.
  //
  // The kind of tween follows what the getter returns, not how the end value
  // is written: a float getter with the end written as 0, 255 or -20 makes a
  // float tween (an integer tween would round every step). An integer getter
  // needs a whole-number end value (a compile error otherwise).
  template <class Get, class Set, class End>
  requires TweenValueGetter<Get> Tween& to(Get&& get, Set&& set, End end, float duration);

  Tween& to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  Tween& to(std::function<int()> get, std::function<void(int)> set, int end, float duration);
  Tween& to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
  Tween& to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  // Rotation to absolute Euler angles in degrees, the shorter way per axis.
  Tween& rotateTo(std::function<Quat()> get, std::function<void(Quat)> set, Vec3 endEuler, float duration);
  template <class Get, class Set>
  requires std::same_as<std::remove_cvref_t<std::invoke_result_t<Get&>>, Quat> Tween& rotateTo(Get&& get, Set&& set,
                                                                                               Vec3 endEuler,
                                                                                               float duration);

  // Called once per frame by the frame loop, after the per-frame hooks.
  // Calling it again from inside one of its own callbacks does nothing.
  void update(float scaledDelta, float unscaledDelta);

  // Kills every tween whose target is `target` (0 reaches none); returns how
  // many were killed.
  int kill(TweenTarget target, bool complete = false);
  // Kills one tween; false when it has already finished or been killed (or the
  // id is unknown).
  bool kill(TweenId id, bool complete = false);
  // Stops every tween where it stands, without callbacks.
  void killAll();

  bool isActive(TweenId id) const;
  // Tweens started and neither finished nor killed.
  std::size_t activeCount() const { return live_; }
  // Running tweens whose target is `target`; 0 for target 0.
  int countForTarget(TweenTarget target) const;

 private:
  Tween& create(Tween::Writer write, float duration);
  Tween* find(TweenId id) const;
  // Marks a tween dead and, when completing, writes its final value and runs
  // its callbacks.
  void finish(Tween* t, bool runCallbacks);
  // What a kill does to a tween that has not run its last callback yet.
  void stop(Tween* t, bool complete);
  // Advances one tween by dt and runs its callbacks.
  void advance(Tween* t, double dt);
  void runUpdate(Tween* t);
  void runComplete(Tween* t);
  // Returns dead tweens to the free list when no callback is running.
  void compact();

  std::vector<std::unique_ptr<Tween>> storage_;  // owns every tween ever made
  std::vector<Tween*> active_;                   // in creation order (ids increase)
  std::vector<Tween*> free_;
  std::uint64_t nextId_ = 1;
  std::uint64_t updates_ = 0;  // updates finished
  std::size_t live_ = 0;
  int busy_ = 0;  // > 0 while callbacks may be running
  bool updating_ = false;
};

template <class Get, class Set, class End>
requires TweenValueGetter<Get> Tween& TweenManager::to(Get&& get, Set&& set, End end, float duration) {
  using V = std::remove_cvref_t<std::invoke_result_t<Get&>>;
  using S = std::remove_cvref_t<Set>;
  static_assert(std::is_invocable_v<Set&, V> || std::is_null_pointer_v<S>,
                "the setter must take the getter's value type");
  V endValue;
  if constexpr (std::is_same_v<V, int>) {
    static_assert(std::is_integral_v<End>, "an integer tween needs a whole-number end value");
    endValue = static_cast<int>(end);
  } else {
    endValue = static_cast<V>(end);
  }
  const V start = tween_detail::read(get, V{});
  // The setter itself goes into the tween's writer: no std::function, no heap.
  if constexpr (std::is_null_pointer_v<S>) {
    return create(Tween::Writer(), duration);
  } else {
    return create(
        [set = S(std::forward<Set>(set)), start, endValue](float e) mutable {
          if (tween_detail::callable(set)) set(tween_detail::lerp(start, endValue, e));
        },
        duration);
  }
}

template <class Get, class Set>
requires std::same_as<std::remove_cvref_t<std::invoke_result_t<Get&>>, Quat> Tween& TweenManager::rotateTo(
    Get&& get, Set&& set, Vec3 endEuler, float duration) {
  const tween_detail::Turn turn = tween_detail::turnTo(tween_detail::read(get, Quat{}), endEuler);
  return create(
      [set = std::remove_cvref_t<Set>(std::forward<Set>(set)), turn](float e) mutable {
        if (tween_detail::callable(set)) set(tween_detail::turnAt(turn, e));
      },
      duration);
}

// The manager the game's tweens use. setTweens installs another one (tests);
// nullptr puts the built-in one back.
TweenManager& tweens();
void setTweens(TweenManager* manager);

}  // namespace sf
