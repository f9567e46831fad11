#include "engine/core/tween.h"
#include "engine/base/stable_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace sf {

float applyEase(Ease e, float t) {
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutSine:
      return -(stable::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::OutExpo:
      return 1.0f - stable::exp2(-10.0f * t);
  }
  return t;
}

// ---------------------------------------------------------------- Tween

Tween& Tween::setEasing(Ease e) {
  ease_ = e;
  return *this;
}

Tween& Tween::setLoopCount(int count, LoopType type) {
  loops_ = count < 0 ? -1 : std::max(count, 1);
  loopType_ = type;
  return *this;
}

Tween& Tween::setTarget(TweenTarget target) {
  target_ = target;
  return *this;
}

Tween& Tween::setIgnoreTimeScale(bool ignore) {
  ignoreTimeScale_ = ignore;
  return *this;
}

Tween& Tween::onUpdate(Callback fn) {
  onUpdate_ = std::move(fn);
  ++onUpdateSerial_;
  return *this;
}

Tween& Tween::onComplete(Callback fn) {
  onComplete_ = std::move(fn);
  ++onCompleteSerial_;
  return *this;
}

float Tween::finalProgress() const {
  if (!(duration_ > 0.0f) || loops_ < 0 || loopType_ == LoopType::Restart) return 1.0f;
  // Yoyo: plays 0, 2, 4, ... run forwards, the others backwards.
  return (loops_ - 1) % 2 == 0 ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------- writers

namespace {

// Treats zero, negative and non-finite deltas as no time at all.
double usableDelta(float dt) { return std::isfinite(dt) && dt > 0.0f ? static_cast<double>(dt) : 0.0; }

// Keeps the busy depth right even if a callback throws.
class BusyScope {
 public:
  explicit BusyScope(int& depth) : depth_(depth) { ++depth_; }
  ~BusyScope() { --depth_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& depth_;
};

class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// ---------------------------------------------------------------- TweenManager

TweenManager::TweenManager() {
  // Tweens for the busiest moment a scene is expected to have (the launch with
  // its sky, camera, backdrop and turn tweens beside the interface's), made up
  // front, so that such a moment takes no memory in the middle of a frame.
  constexpr std::size_t kMadeAtStart = 64;
  storage_.reserve(kMadeAtStart);
  active_.reserve(kMadeAtStart);
  free_.reserve(kMadeAtStart);
  for (std::size_t i = 0; i < kMadeAtStart; ++i) {
    storage_.push_back(std::unique_ptr<Tween>(new Tween()));
    free_.push_back(storage_.back().get());
  }
}
TweenManager::~TweenManager() = default;

namespace tween_detail {

int lerp(int start, int end, float e) {
  if (e == 0.0f) return start;
  if (e == 1.0f) return end;
  double a = start, b = end;
  double v = std::round(a + (b - a) * static_cast<double>(e));
  v = std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                 static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(v);
}

Turn turnTo(Quat start, Vec3 endEuler) {
  Vec3 startEuler = start.euler();
  Vec3 delta{wrap180(endEuler.x - startEuler.x), wrap180(endEuler.y - startEuler.y),
             wrap180(endEuler.z - startEuler.z)};
  return {start, startEuler, delta, Quat::fromEuler(endEuler)};
}

Quat turnAt(const Turn& t, float e) {
  if (e == 0.0f) return t.start;
  if (e == 1.0f) return t.end;
  return Quat::fromEuler(t.startEuler + t.delta * e);
}

}  // namespace tween_detail

Tween& TweenManager::create(Tween::Writer write, float duration) {
  Tween* t = nullptr;
  if (!free_.empty()) {
    t = free_.back();
    free_.pop_back();
    *t = Tween();
  } else {
    storage_.push_back(std::unique_ptr<Tween>(new Tween()));
    t = storage_.back().get();
    // The free list can then take every tween without growing in an update.
    free_.reserve(storage_.size());
  }
  t->write_ = std::move(write);
  t->id_ = static_cast<TweenId>(nextId_++);
  t->duration_ = duration;
  t->bornAt_ = updates_;
  active_.push_back(t);
  ++live_;
  return *t;
}

Tween& TweenManager::to(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return to<std::function<float()>, std::function<void(float)>, float>(std::move(get), std::move(set), end, duration);
}

Tween& TweenManager::to(std::function<int()> get, std::function<void(int)> set, int end, float duration) {
  return to<std::function<int()>, std::function<void(int)>, int>(std::move(get), std::move(set), end, duration);
}

Tween& TweenManager::to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return to<std::function<Vec3()>, std::function<void(Vec3)>, Vec3>(std::move(get), std::move(set), end, duration);
}

Tween& TweenManager::to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return to<std::function<Color()>, std::function<void(Color)>, Color>(std::move(get), std::move(set), end, duration);
}

Tween& TweenManager::rotateTo(std::function<Quat()> get, std::function<void(Quat)> set, Vec3 endEuler, float duration) {
  const tween_detail::Turn turn = tween_detail::turnTo(tween_detail::read(get, Quat{}), endEuler);
  return create(
      [set = std::move(set), turn](float e) {
        if (set) set(tween_detail::turnAt(turn, e));
      },
      duration);
}

void TweenManager::runUpdate(Tween* t) {
  if (!t->onUpdate_) return;
  // The callback runs from a local so that it may replace its own tween's
  // callback (or complete the tween) while it runs.
  std::uint32_t serial = t->onUpdateSerial_;
  Tween::Callback fn = std::move(t->onUpdate_);
  t->onUpdate_ = nullptr;
  fn();
  if (t->onUpdateSerial_ == serial && !t->ended_) t->onUpdate_ = std::move(fn);
}

void TweenManager::runComplete(Tween* t) {
  if (!t->onComplete_) return;
  Tween::Callback fn = std::move(t->onComplete_);
  t->onComplete_ = nullptr;
  fn();
}

void TweenManager::finish(Tween* t, bool runCallbacks) {
  t->ended_ = true;
  --live_;
  if (runCallbacks) {
    if (t->write_) t->write_(t->finalProgress());
    runUpdate(t);
    // The update callback may have killed it.
    if (!t->dead_) runComplete(t);
  }
  t->dead_ = true;
}

void TweenManager::stop(Tween* t, bool complete) {
  if (!t->ended_) {
    finish(t, complete);
  } else if (!complete) {
    t->dead_ = true;  // completing now: cancel its completion callback
  }
}

void TweenManager::advance(Tween* t, double dt) {
  if (!(dt > 0.0)) return;
  const double d = t->duration_;
  if (!(d > 0.0)) {
    finish(t, true);
    return;
  }
  // Elapsed time is summed in double from the float frame deltas, as the
  // frame loop sums its clock, so a tween and a timed call of the same length
  // started in the same frame end in the same frame.
  t->elapsed_ += dt;
  if (t->elapsed_ >= d) {
    // One or more plays ended in this update; the rest carries over.
    double rem = std::fmod(t->elapsed_, d);
    double plays = std::max(1.0, std::round((t->elapsed_ - rem) / d));
    if (t->loops_ >= 0 && t->playsDone_ + plays >= static_cast<double>(t->loops_)) {
      finish(t, true);
      return;
    }
    t->playsDone_ += plays;
    if (t->loopType_ == LoopType::Yoyo && std::fmod(plays, 2.0) == 1.0) t->backward_ = !t->backward_;
    t->elapsed_ = rem;
  }
  float e = applyEase(t->ease_, static_cast<float>(t->elapsed_ / d));
  if (t->write_) t->write_(t->backward_ ? 1.0f - e : e);
  runUpdate(t);
}

void TweenManager::update(float scaledDelta, float unscaledDelta) {
  if (updating_) return;
  {
    BusyScope busy(busy_);
    FlagScope updating(updating_);
    const double scaled = usableDelta(scaledDelta);
    const double unscaled = usableDelta(unscaledDelta);
    // Tweens appended by callbacks during this loop are not reached: they
    // start at the next update.
    const std::size_t n = active_.size();
    const std::uint64_t frame = updates_;
    for (std::size_t i = 0; i < n; ++i) {
      Tween* t = active_[i];
      if (t->ended_ || t->bornAt_ >= frame) continue;
      advance(t, t->ignoreTimeScale_ ? unscaled : scaled);
    }
    ++updates_;
  }
  compact();
}

int TweenManager::kill(TweenTarget target, bool complete) {
  if (target == 0) return 0;
  int count = 0;
  {
    BusyScope busy(busy_);
    // Only the tweens running now: ones started by the completion callbacks
    // below survive this kill.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Tween* t = active_[i];
      if (t->dead_ || t->target_ != target) continue;
      ++count;
      stop(t, complete);
    }
  }
  return count;
}

bool TweenManager::kill(TweenId id, bool complete) {
  Tween* t = find(id);
  if (t == nullptr) return false;
  BusyScope busy(busy_);
  stop(t, complete);
  return true;
}

void TweenManager::killAll() {
  for (Tween* t : active_) {
    if (!t->ended_) {
      t->ended_ = true;
      --live_;
    }
    t->dead_ = true;
  }
  compact();
}

Tween* TweenManager::find(TweenId id) const {
  auto it =
      std::lower_bound(active_.begin(), active_.end(), id, [](const Tween* t, TweenId key) { return t->id_ < key; });
  if (it == active_.end() || (*it)->id_ != id || (*it)->dead_) return nullptr;
  return *it;
}

bool TweenManager::isActive(TweenId id) const {
  const Tween* t = find(id);
  return t != nullptr && !t->ended_;
}

int TweenManager::countForTarget(TweenTarget target) const {
  if (target == 0) return 0;
  int count = 0;
  for (const Tween* t : active_) {
    if (!t->ended_ && t->target_ == target) ++count;
  }
  return count;
}

void TweenManager::compact() {
  if (busy_ > 0) return;
  std::size_t out = 0;
  for (Tween* t : active_) {
    if (t->ended_) {
      // Let go of whatever the callbacks hold now rather than at reuse.
      t->write_ = nullptr;
      t->onUpdate_ = nullptr;
      t->onComplete_ = nullptr;
      free_.push_back(t);
    } else {
      active_[out++] = t;
    }
  }
  active_.resize(out);
}

// ---------------------------------------------------------------- global

namespace {
TweenManager* g_installed = nullptr;
}

TweenManager& tweens() {
  if (g_installed != nullptr) return *g_installed;
  static TweenManager builtIn;
  return builtIn;
}

void setTweens(TweenManager* manager) { g_installed = manager; }

}  // namespace sf
