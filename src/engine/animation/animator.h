#pragma once
// Animators: clips of keyed local transforms on the object's children with a
// playback speed (0 holds still) and boolean parameters that switch states
// (for example "isJump"). Clips are scene data.

#include <string>

#include "engine/core/scene.h"

namespace sf {

class Animator final : public Component {
 public:
  float speed = 1.0f;

  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;

  void fields(FieldVisitor& v) override;
};

void registerAnimationComponents();

}  // namespace sf
