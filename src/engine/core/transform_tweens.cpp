#include "engine/core/transform_tweens.h"

namespace sf {

// The object outlives its tweens: deleting an object kills the tweens that
// target it (Engine), so the captured pointer is never used after deletion.

Tween& tweenRotate(GameObject& o, Vec3 euler, float d) {
  GameObject* p = &o;
  return tweens()
      .rotateTo([p] { return p->rotation(); }, [p](Quat q) { p->setRotation(q); }, euler, d)
      .setTarget(tweenTarget(o));
}

namespace {

// One of the transform's vectors: world position, local position, scale.
struct Channel {
  Vec3 (GameObject::*get)() const;
  void (GameObject::*set)(Vec3);
};
constexpr Channel kWorld{&GameObject::position, &GameObject::setPosition};
constexpr Channel kLocal{&GameObject::localPosition, &GameObject::setLocalPosition};
constexpr Channel kScale{&GameObject::localScale, &GameObject::setLocalScale};

// The whole vector. The lambdas capture two pointers, small enough to be
// stored in the tween without an allocation.
Tween& tweenVector(GameObject& o, const Channel& c, Vec3 to, float d) {
  GameObject* p = &o;
  const Channel* k = &c;
  return tweens()
      .to([p, k] { return (p->*k->get)(); }, [p, k](Vec3 v) { (p->*k->set)(v); }, to, d)
      .setTarget(tweenTarget(o));
}

// One axis of the vector; the other two keep their values at each update.
struct Axis {
  const Channel* channel;
  float Vec3::*axis;
};
constexpr Axis kWorldX{&kWorld, &Vec3::x};
constexpr Axis kWorldY{&kWorld, &Vec3::y};
constexpr Axis kLocalX{&kLocal, &Vec3::x};
constexpr Axis kLocalY{&kLocal, &Vec3::y};

Tween& tweenAxis(GameObject& o, const Axis& a, float to, float d) {
  GameObject* p = &o;
  const Axis* k = &a;
  return tweens()
      .to([p, k] { return (p->*k->channel->get)().*k->axis; },
          [p, k](float v) {
            Vec3 q = (p->*k->channel->get)();
            q.*k->axis = v;
            (p->*k->channel->set)(q);
          },
          to, d)
      .setTarget(tweenTarget(o));
}

}  // namespace

Tween& tweenMove(GameObject& o, Vec3 w, float d) { return tweenVector(o, kWorld, w, d); }
Tween& tweenMoveX(GameObject& o, float x, float d) { return tweenAxis(o, kWorldX, x, d); }
Tween& tweenMoveY(GameObject& o, float y, float d) { return tweenAxis(o, kWorldY, y, d); }
Tween& tweenLocalMove(GameObject& o, Vec3 l, float d) { return tweenVector(o, kLocal, l, d); }
Tween& tweenLocalMoveX(GameObject& o, float x, float d) { return tweenAxis(o, kLocalX, x, d); }
Tween& tweenLocalMoveY(GameObject& o, float y, float d) { return tweenAxis(o, kLocalY, y, d); }
Tween& tweenScale(GameObject& o, Vec3 s, float d) { return tweenVector(o, kScale, s, d); }

int killTweens(const GameObject& o, bool complete) { return tweens().kill(tweenTarget(o), complete); }

}  // namespace sf
