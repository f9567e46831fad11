#pragma once
// The speed streaks behind the flung pair (the run controller's `lineRender`,
// shown once the launch is over). After every frame's updates they turn to
// trail behind the pair's motion and fade with its speed: fully drawn at
// `fullSpeed` and faster, gone at `fadeSpeed` and slower, so a pair at rest
// (or one that has died on a prop) draws none, under the result panel too.

#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "engine/physics/rigid_body.h"

namespace sf::game {

class SpeedLines final : public Component {
 public:
  Ref<RigidBody> body;          // the pair's body, whose velocity the streaks follow
  float fadeSpeed = 6.0f;       // m/s: at this speed and below nothing is drawn
  float fullSpeed = 30.0f;      // m/s: at this speed and above the streaks are opaque
  RefList<MeshRenderer> lines;  // the streaks, children of this object

  void fields(FieldVisitor& v) override;
  void onAfterUpdate() override;

  // How strongly the streaks show at `speed` m/s: 0 to 1, linear between the
  // two speeds.
  float Strength(float speed) const;
};

}  // namespace sf::game
