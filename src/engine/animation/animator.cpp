/*
 * Plays keyed poses: build() turns the parallel key lists into one clip per state, with a track
 * per target object. Each frame AnimationSystem::lateFrame() calls advance(), which picks a state
 * from the boolean parameters, moves the clip time and has apply() write the interpolated pose.
 * Tracks hold indices into the public key lists, not copies, so those lists must keep their size
 * and order once the clips are built.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace sf {

void Animator::fields(FieldVisitor& v) {
  field(v, "speed", speed);
  field(v, "states", states);
  field(v, "stateParameters", stateParameters);
  field(v, "loopingStates", loopingStates);
  field(v, "keyStates", keyStates);
  field(v, "keyTargets", keyTargets);
  field(v, "keyTimes", keyTimes);
  field(v, "keyPositions", keyPositions);
  field(v, "keyEulers", keyEulers);
  field(v, "keyScales", keyScales);
}

void Animator::dumpState(nlohmann::json& out) const {
  out["animatorSpeed"] = speed;
  out["animatorState"] = currentState();
  nlohmann::json params = nlohmann::json::object();
  for (const Parameter& p : parameters_)
    if (p.set) params[p.name] = p.value;
  out["animatorParameters"] = params;
}

// Registers for the per-frame update only if an engine with an AnimationSystem is current;
// otherwise advance() has to be called directly.
void Animator::onCreate() {
  if (AnimationSystem* s = AnimationSystem::current()) s->add(*this);
  if (!built_) build();
}

void Animator::setBool(const std::string& name, bool value) {
  for (Parameter& p : parameters_)
    if (p.name == name) {
      p.value = value;
      p.set = true;
      return;
    }
  // An unknown name is added rather than refused, so a parameter can be set before build() runs,
  // which then keeps its value.
  parameters_.push_back({name, value, true});
}

bool Animator::getBool(const std::string& name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return p.value;
  return false;
}

const std::string& Animator::currentState() const {
  // The result is a reference, so the empty name needs static storage to outlive the call.
  static const std::string none;
  return state_ >= 0 && static_cast<std::size_t>(state_) < clips_.size() ? clips_[state_].name : none;
}

void Animator::build() {
  built_ = true;
  clips_.clear();
  for (const std::string& name : stateParameters) {
    if (name.empty()) continue;
    auto known =
        std::find_if(parameters_.begin(), parameters_.end(), [&](const Parameter& p) { return p.name == name; });
    if (known == parameters_.end()) parameters_.push_back({name, false, false});
  }
  const std::size_t n = keyTimes.size();
  // Drops all clips and sets broken_, which makes every later advance() return before it touches
  // the pose.
  auto fail = [&](const std::string& what) {
    broken_ = true;
    clips_.clear();
    Log::error("Animator on \"" + gameObject().path() + "\": " + what + "; the animator does nothing");
  };
  // A list must be empty, meaning unused, or have exactly one entry per key. With 4 key times, 0
  // or 4 positions pass and 3 fail. apply() relies on this when it indexes the lists unchecked.
  auto sized = [&](std::size_t size, const char* name) {
    if (size != 0 && size != n) {
      fail(std::string(name) + " has " + std::to_string(size) + " entries for " + std::to_string(n) + " keys");
      return false;
    }
    return true;
  };
  if (!sized(keyTargets.size(), "keyTargets") || !sized(keyPositions.size(), "keyPositions") ||
      !sized(keyEulers.size(), "keyEulers") || !sized(keyScales.size(), "keyScales") ||
      !sized(keyStates.size(), "keyStates"))
    return;
  if (!stateParameters.empty() && stateParameters.size() != states.size()) {
    fail("stateParameters has " + std::to_string(stateParameters.size()) + " entries for " +
         std::to_string(states.size()) + " states");
    return;
  }
  // With no states, the check above has already ensured that stateParameters is empty too, so
  // "Default" has no parameter and is always chosen.
  std::vector<std::string> names = states.empty() ? std::vector<std::string>{"Default"} : states;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Clip c;
    c.name = names[i];
    c.parameter = i < stateParameters.size() ? stateParameters[i] : "";
    c.loop = std::find(loopingStates.begin(), loopingStates.end(), c.name) != loopingStates.end();
    clips_.push_back(std::move(c));
  }
  for (std::size_t k = 0; k < n; ++k) {
    float t = keyTimes[k];
    // NaN must be kept out because it would break the ordering the sort below depends on.
    if (!std::isfinite(t) || t < 0.0f) {
      fail("keyTimes[" + std::to_string(k) + "] is not a time of zero or more");
      return;
    }
    // Without keyStates every key belongs to the first state.
    std::size_t state = 0;
    if (!keyStates.empty()) {
      auto it = std::find(names.begin(), names.end(), keyStates[k]);
      if (it == names.end()) {
        fail("keyStates[" + std::to_string(k) + "] names no state \"" + keyStates[k] + "\"");
        return;
      }
      state = static_cast<std::size_t>(it - names.begin());
    }
    Clip& clip = clips_[state];
    const std::string target = keyTargets.empty() ? "" : keyTargets[k];
    auto tr = std::find_if(clip.tracks.begin(), clip.tracks.end(), [&](const Track& x) { return x.target == target; });
    if (tr == clip.tracks.end()) {
      clip.tracks.push_back({target, {}, {}});
      tr = clip.tracks.end() - 1;
    }
    tr->keys.push_back(k);
    // The latest key on any track sets the clip length; tracks that end sooner hold their last
    // key.
    clip.length = std::max(clip.length, t);
  }
  // Keys may be listed in any order. The stable sort keeps keys with equal times in list order, so
  // two keys at 1 s make a jump from the first to the second.
  for (Clip& c : clips_)
    for (Track& t : c.tracks)
      std::stable_sort(t.keys.begin(), t.keys.end(),
                       [&](std::size_t a, std::size_t b) { return keyTimes[a] < keyTimes[b]; });
}

// The first loop runs to the end so that a later true parameter replaces an earlier one. The
// result is -1 when every state has a parameter and none is true; advance() then leaves time and
// pose as they are.
int Animator::chooseState() const {
  int chosen = -1;
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (!clips_[i].parameter.empty() && getBool(clips_[i].parameter)) chosen = static_cast<int>(i);
  if (chosen >= 0) return chosen;
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].parameter.empty()) return static_cast<int>(i);
  return -1;
}

void Animator::apply(Clip& clip, float t) {
  for (Track& tr : clip.tracks) {
    GameObject* g = tr.object.get();
    // Targets are looked up on first use and again whenever the reference comes back null. A child
    // that isn't found is skipped for this pose and tried again at the next one.
    if (!g) {
      g = tr.target.empty() ? &gameObject() : gameObject().findChild(tr.target);
      tr.object = g;
      if (!g) continue;
    }
    // The keys either side of t.
    std::size_t lo = tr.keys.front(), hi = tr.keys.front();
    float f = 0.0f;
    if (t >= keyTimes[tr.keys.back()]) {
      lo = hi = tr.keys.back();
    } else if (t > keyTimes[tr.keys.front()]) {
      for (std::size_t i = 1; i < tr.keys.size(); ++i) {
        if (keyTimes[tr.keys[i]] >= t) {
          lo = tr.keys[i - 1];
          hi = tr.keys[i];
          float span = keyTimes[hi] - keyTimes[lo];
          // With keys at 1 s and 3 s, t = 1.5 gives f = 0.5 / 2 = 0.25.
          f = span > 0.0f ? (t - keyTimes[lo]) / span : 1.0f;
          break;
        }
      }
    }
    if (!keyPositions.empty()) g->setLocalPosition(lerp(keyPositions[lo], keyPositions[hi], f));
    if (!keyEulers.empty())
      g->setLocalRotation(slerp(Quat::fromEuler(keyEulers[lo]), Quat::fromEuler(keyEulers[hi]), f));
    if (!keyScales.empty()) g->setLocalScale(lerp(keyScales[lo], keyScales[hi], f));
  }
}

void Animator::advance(float dt) {
  if (!built_) build();
  if (broken_ || clips_.empty()) return;
  int s = chooseState();
  if (s < 0) return;
  bool changed = s != state_;
  if (changed) {
    state_ = s;
    // The new clip starts at 0 and still takes this frame's step, so its first pose is at dt *
    // speed.
    time_ = 0.0f;
  }
  Clip& clip = clips_[static_cast<std::size_t>(state_)];
  float before = time_;
  // A non-finite dt or speed counts as no step, which keeps NaN out of time_ for good.
  float step = std::isfinite(dt) && std::isfinite(speed) ? dt * speed : 0.0f;
  if (step != 0.0f) {
    time_ += step;
    // In a 2 s loop, 2.2 wraps to 0.2, and with negative speed -0.5 becomes 1.5. A zero-length
    // loop takes the clamp instead, since fmod by zero gives NaN.
    if (clip.loop && clip.length > 0.0f) {
      time_ = std::fmod(time_, clip.length);
      if (time_ < 0.0f) time_ += clip.length;
    } else {
      // Once clamped at an end, time_ stops changing, so later frames write nothing.
      time_ = std::clamp(time_, 0.0f, clip.length);
    }
  }
  // Holding still writes nothing: what others do to the pose stays.
  if (!changed && posed_ && time_ == before) return;
  apply(clip, time_);
  posed_ = true;
}

// ------------------------------------------------------------ AnimationSystem

AnimationSystem* AnimationSystem::current() {
  Engine* e = Engine::current();
  return e ? e->findSystem<AnimationSystem>() : nullptr;
}

void AnimationSystem::add(Animator& a) { animators_.emplace_back(&a); }

void AnimationSystem::lateFrame() {
  // Clears out references to animators that no longer exist before the update.
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.get(); });
  float dt = sf::time().deltaTime;
  // Indexing with a fresh size() keeps the loop valid if an animator is added while it runs.
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (a && a->isActiveAndEnabled() && !a->destroyRequested()) a->advance(dt);
  }
}

// Repeated calls return the system already installed, so animators aren't split between two.
AnimationSystem& installAnimation(Engine& engine) {
  if (auto* s = engine.findSystem<AnimationSystem>()) return *s;
  return static_cast<AnimationSystem&>(engine.ownSystem(std::make_unique<AnimationSystem>()));
}

}  // namespace sf
