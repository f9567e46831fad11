#pragma once
// A rag-doll controller: capsule bodies joined by constraints, built from the
// object's children. While alive the bodies are kinematic and follow their
// bones (posed by the animator or the parent); once dead they become dynamic
// and go limp under gravity, and, once re-parented away from the character,
// no longer follow it.

#include "engine/core/scene.h"

namespace sf {

class Ragdoll final : public Component {
 public:
  enum class State { Alive, Dead };

  State state() const { return state_; }
  void setState(State s);
  bool isDead() const { return state_ == State::Dead; }

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;
  void onDestroy() override;

 private:
  State state_ = State::Alive;
};

}  // namespace sf
