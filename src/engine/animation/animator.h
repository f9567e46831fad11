#pragma once
// Animators: clips of keyed local transforms on the object and its children
// with a playback speed (0 holds still) and boolean parameters that switch
// states (for example "isJump"). Clips are scene data, one clip per state:
//
//   "states":          ["Idle", "Jump"]
//   "stateParameters": ["", "isJump"]      the bool that selects each state
//   "loopingStates":   ["Idle"]            the others play once and hold the end
//   "keyStates":       ["Idle", "Idle", "Jump", ...]   one entry per key
//   "keyTargets":      ["", "Arm/Hand", ...]  a path below the animator's object; "" is the object itself
//   "keyTimes":        [0, 1, 0, ...]       seconds into the state's clip
//   "keyPositions", "keyEulers", "keyScales": local position, Euler angles
//                      and scale per key; an empty list leaves that part alone
//
// The state shown is the last one whose parameter is true, else the first
// without a parameter (with no states at all, one state "Default" holds every
// key). A state change starts the new clip from its beginning. Between keys
// positions and scales are linear and rotations take the shorter way.
// Animators advance after the after-update hooks (AnimationSystem) by the
// scaled frame time times `speed`. At speed 0 the pose holds: once a state's
// pose is shown, nothing more is written until time moves again.
// The clips are built when the animator is created (at load for an object
// active then), so that playing allocates nothing.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace sf {

class Animator final : public Component {
 public:
  float speed = 1.0f;
  std::vector<std::string> states;
  std::vector<std::string> stateParameters;
  std::vector<std::string> loopingStates;
  std::vector<std::string> keyStates;
  std::vector<std::string> keyTargets;
  std::vector<float> keyTimes;
  std::vector<Vec3> keyPositions;
  std::vector<Vec3> keyEulers;
  std::vector<Vec3> keyScales;

  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;

  // The state playing ("" before the first update or with no clips) and the
  // time into its clip.
  const std::string& currentState() const;
  float stateTime() const { return time_; }
  // Advances by `dt` seconds times `speed` and writes the pose.
  void advance(float dt);

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;

 private:
  struct Track {
    std::string target;
    Ref<GameObject> object;
    std::vector<std::size_t> keys;  // by time
  };
  struct Clip {
    std::string name;
    std::string parameter;
    bool loop = false;
    float length = 0.0f;
    std::vector<Track> tracks;
  };
  void build();
  int chooseState() const;
  void apply(Clip& clip, float t);

  struct Parameter {
    std::string name;
    bool value = false;
    bool set = false;  // shown in the dump only once set
  };
  // The states' parameters are listed (unset) when the clips are built, so
  // that setting one allocates nothing.
  std::vector<Parameter> parameters_;
  std::vector<Clip> clips_;
  bool built_ = false;
  bool broken_ = false;
  int state_ = -1;
  float time_ = 0.0f;
  bool posed_ = false;
};

// Runs every active animator once per frame, after the after-update hooks.
class AnimationSystem final : public EngineSystem {
 public:
  static AnimationSystem* current();
  void add(Animator& animator);
  void lateFrame() override;
  LatePhase latePhase() const override { return LatePhase::Animators; }

 private:
  std::vector<Ref<Animator>> animators_;  // creation order
};

AnimationSystem& installAnimation(Engine& engine);

void registerAnimationComponents();

}  // namespace sf
