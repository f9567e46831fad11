#pragma once
// A rag-doll controller: capsule bodies joined by constraints, built from the
// object's bones. While alive the bodies are kinematic and follow their
// bones (posed by the animator or the parent); once dead they become dynamic
// and go limp under gravity, and, once re-parented away from the character,
// no longer follow it.
//
// The bones are the objects listed in `bones`; with an empty list, every
// object below the rag-doll's own object that carries a CapsuleCollider, in
// hierarchy order. A bone without a capsule gets one (radius and height from
// `boneRadius` / `boneHeight` by index, else 0.1 and 0.4, along its Y axis);
// a bone without a rigid body gets one of `mass` / bone count. Each bone but
// the first is joined to the nearest bone above it in the hierarchy, else to
// the first bone, at its own origin, while dead.

#include <cstdint>
#include <vector>

#include "engine/core/scene.h"

namespace sf {

class RigidBody;

class Ragdoll final : public Component {
 public:
  enum class State { Alive, Dead };

  // Designer fields.
  RefList<GameObject> bones;
  std::vector<float> boneRadius;
  std::vector<float> boneHeight;
  float mass = 10.0f;        // of the whole rag-doll, shared by the bones it adds bodies to
  float swingLimit = 45.0f;  // degrees, of each joint's cone
  float twistLimit = 30.0f;  // degrees, about the bone's axis
  bool startDead = false;

  State state() const { return state_; }
  void setState(State s);
  bool isDead() const { return state_ == State::Dead; }

  // The bones' bodies in bone order (built on creation).
  std::vector<RigidBody*> boneBodies() const;

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;
  void onDestroy() override;

 private:
  void build();
  void join();
  void unjoin();

  State state_ = State::Alive;
  RefList<RigidBody> bodies_;
  std::vector<int> parentBone_;  // per bone: the bone it hangs from, -1 for the first
  std::vector<std::uint64_t> joints_;
};

}  // namespace sf
