#pragma once
// Tweens of a scene object's transform. Each has the object as its target,
// so killTweens(object) stops them, and they end by themselves when the
// object is destroyed.

#include "engine/core/scene.h"
#include "engine/core/tween.h"

namespace sf {

inline TweenTarget tweenTarget(const Object& o) { return o.objectId().key(); }

// Rotation to absolute world Euler angles, the shorter way.
Tween& tweenRotate(GameObject& object, Vec3 euler, float duration);
Tween& tweenMove(GameObject& object, Vec3 worldPosition, float duration);
Tween& tweenMoveX(GameObject& object, float worldX, float duration);
Tween& tweenMoveY(GameObject& object, float worldY, float duration);
Tween& tweenLocalMove(GameObject& object, Vec3 localPosition, float duration);
Tween& tweenLocalMoveX(GameObject& object, float localX, float duration);
Tween& tweenLocalMoveY(GameObject& object, float localY, float duration);
Tween& tweenScale(GameObject& object, Vec3 scale, float duration);
// Stops every tween whose target is the object; with complete=true each
// jumps to its end first.
int killTweens(const GameObject& object, bool complete = false);

}  // namespace sf
