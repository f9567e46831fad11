#pragma once
// A booster arch on the later roads: the pair flying through its trigger is
// sped up along the run, past the rebound pads' 20 m/s. The forward speed is
// multiplied by `boost`, up to `maxSpeed` (a pair already as fast keeps its
// speed), and becomes the pair's stored forward-speed sample, so that its next
// bounce keeps 80 % of the new speed as after a pad. `lift` is the least
// upward speed it leaves (0: the climb or fall is kept). With `boost` below
// 1 the arch is a brake: a pair faster than `minSpeed` keeps `boost` of its
// speed. A pass that changes nothing does nothing at all (not even count as
// a prop met), and so does one of a pair that has died on a prop. Sits on the trigger's object;
// `arch` is the shape that punches at each pass.

#include "engine/core/scene.h"

namespace sf::game {

class Booster final : public Component {
 public:
  float boost = 1.0f;     // forward speed multiplier
  float maxSpeed = 0.0f;  // m/s: no pass speeds the pair past it
  float minSpeed = 0.0f;  // m/s: a brake (boost below 1) slows only a faster pair
  float lift = 0.0f;      // m/s: the least upward speed after a pass
  Ref<GameObject> arch;   // punched at each pass (optional)

  void fields(FieldVisitor& v) override;
  void onTrigger(Component& otherCollider) override;

  // The forward speed after a pass at `speed` m/s.
  float BoostedSpeed(float speed) const;

 private:
  Vec3 archScale_{};  // the arch's own scale, kept at the first pass
  bool archKept_ = false;
};

}  // namespace sf::game
