#include "game/run/booster.h"

#include <algorithm>

#include "engine/core/transform_tweens.h"
#include "engine/physics/rigid_body.h"
#include "game/run/player_controller.h"

namespace sf::game {

void Booster::fields(FieldVisitor& v) {
  field(v, "boost", boost);
  field(v, "maxSpeed", maxSpeed);
  field(v, "minSpeed", minSpeed);
  field(v, "lift", lift);
  field(v, "arch", arch);
}

float Booster::BoostedSpeed(float speed) const {
  // NaN compares false everywhere: such a speed (or boost) is left alone.
  if (!(speed > 0.0f)) return speed;
  if (boost > 1.0f && speed < maxSpeed) return std::min(speed * boost, maxSpeed);
  if (boost < 1.0f && speed > minSpeed) return speed * boost;
  return speed;
}

void Booster::onTrigger(Component& otherCollider) {
  PlayerController* pc = otherCollider.gameObject().getComponent<PlayerController>();
  if (!pc || pc->isPlayerDead) return;
  RigidBody* body = pc->rb.get();
  if (!body) return;
  Vec3 v = body->velocity();
  const float x = BoostedSpeed(v.x);
  // A pass that changes nothing (a pair at the top speed, one too slow for a
  // brake) leaves the pair and its stored sample alone and is not a prop met.
  const bool lifts = lift > 0.0f && v.y < lift;
  if (x == v.x && !lifts) return;
  v.x = x;
  if (lifts) v.y = lift;
  body->setVelocity(v);
  pc->horizontalSpeed = v.x;
  pc->CountProp(gameObject().parent());
  if (GameObject* a = arch.get()) {
    if (!archKept_) archScale_ = a->localScale();
    archKept_ = true;
    const Vec3 s = archScale_;
    tweenScale(*a, {s.x * 1.25f, s.y * 1.25f, s.z}, 0.1f).onComplete([a, s] { tweenScale(*a, s, 0.2f); });
  }
}

}  // namespace sf::game
