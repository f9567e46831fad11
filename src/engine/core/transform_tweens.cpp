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

Tween& tweenMove(GameObject& o, Vec3 w, float d) {
  GameObject* p = &o;
  return tweens().to([p] { return p->position(); }, [p](Vec3 v) { p->setPosition(v); }, w, d).setTarget(tweenTarget(o));
}

Tween& tweenMoveX(GameObject& o, float x, float d) {
  GameObject* p = &o;
  return tweens()
      .to([p] { return p->position().x; },
          [p](float v) {
            Vec3 q = p->position();
            q.x = v;
            p->setPosition(q);
          },
          x, d)
      .setTarget(tweenTarget(o));
}

Tween& tweenMoveY(GameObject& o, float y, float d) {
  GameObject* p = &o;
  return tweens()
      .to([p] { return p->position().y; },
          [p](float v) {
            Vec3 q = p->position();
            q.y = v;
            p->setPosition(q);
          },
          y, d)
      .setTarget(tweenTarget(o));
}

Tween& tweenLocalMove(GameObject& o, Vec3 l, float d) {
  GameObject* p = &o;
  return tweens()
      .to([p] { return p->localPosition(); }, [p](Vec3 v) { p->setLocalPosition(v); }, l, d)
      .setTarget(tweenTarget(o));
}

Tween& tweenLocalMoveX(GameObject& o, float x, float d) {
  GameObject* p = &o;
  return tweens()
      .to([p] { return p->localPosition().x; },
          [p](float v) {
            Vec3 q = p->localPosition();
            q.x = v;
            p->setLocalPosition(q);
          },
          x, d)
      .setTarget(tweenTarget(o));
}

Tween& tweenLocalMoveY(GameObject& o, float y, float d) {
  GameObject* p = &o;
  return tweens()
      .to([p] { return p->localPosition().y; },
          [p](float v) {
            Vec3 q = p->localPosition();
            q.y = v;
            p->setLocalPosition(q);
          },
          y, d)
      .setTarget(tweenTarget(o));
}

Tween& tweenScale(GameObject& o, Vec3 s, float d) {
  GameObject* p = &o;
  return tweens().to([p] { return p->localScale(); }, [p](Vec3 v) { p->setLocalScale(v); }, s, d).setTarget(tweenTarget(o));
}

int killTweens(const GameObject& o, bool complete) { return tweens().kill(tweenTarget(o), complete); }

}  // namespace sf
