#pragma once
// Tweens of a scene object's transform. Each has the object as its target,
// so killTweens(object) stops them, and they end by themselves when the
// object is destroyed.

#include "engine/core/scene.h"
#include "engine/core/tween.h"

namespace sf {

// Durations are seconds of scaled time (unscaled after setIgnoreTimeScale;
// engine/core/tween.h), positions metres, angles degrees. The returned Tween
// is the manager's; set its ease, delay, loops and callbacks on it.

// The target that stands for `o` in the tween manager.
inline TweenTarget tweenTarget(const Object& o) { return o.objectId().key(); }

// Rotation to absolute world Euler angles, the shorter way.
Tween& tweenRotate(GameObject& object, Vec3 euler, float duration);
// To a world position (X or Y alone: the other axes are left as they are).
Tween& tweenMove(GameObject& object, Vec3 worldPosition, float duration);
Tween& tweenMoveX(GameObject& object, float worldX, float duration);
Tween& tweenMoveY(GameObject& object, float worldY, float duration);
// To a position in the parent's axes.
Tween& tweenLocalMove(GameObject& object, Vec3 localPosition, float duration);
Tween& tweenLocalMoveX(GameObject& object, float localX, float duration);
Tween& tweenLocalMoveY(GameObject& object, float localY, float duration);
// To a local scale.
Tween& tweenScale(GameObject& object, Vec3 scale, float duration);
// Stops every tween whose target is the object; with complete=true each
// jumps to its end first. Returns how many were stopped.
int killTweens(const GameObject& object, bool complete = false);

}  // namespace sf
