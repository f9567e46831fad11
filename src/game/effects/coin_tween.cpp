/*
 * Moves a coin frame by frame, with tweenTimer serving both as the curve parameter and as the
 * state: below 1 the coin flies, at exactly 1 it has landed and onFrame leaves it alone. Move
 * resets a used coin and starts the flight. The landing runs the callback, then the closing
 * tweens, whose end switches the object off.
 */
#include "game/effects/coin_tween.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform_tweens.h"
#include "engine/core/tween.h"

namespace sf::game {

namespace {
constexpr float kFadeTime = 0.3f;
}

void CoinTween::onCreate() { image = gameObject().getComponent<Image>(); }

void CoinTween::onDestroy() { killTweens(transform(), false); }

float CoinTween::Speed() const {
  // Coin 0 needs one second for the curve and coin 10, at speed 2, half a second, which spreads
  // out the landings of a burst.
  if (accelerate == -1) return 1.0f + 0.1f * static_cast<float>(index);
  return static_cast<float>(accelerate);
}

Vec3 CoinTween::GetBezierPos(float t, Vec3 start, Vec3 center, Vec3 end) {
  const float u = 1.0f - t;
  const float a = 2.0f * t * u;
  const float b = u * u;
  const float c = t * t;
  return {a * center.x + b * start.x + c * end.x, a * center.y + b * start.y + c * end.y,
          a * center.z + b * start.z + c * end.z};
}

void CoinTween::Move(std::int32_t index_, Vec3 startPos_, Vec3 midPos_, Ref<GameObject> targetTrans_,
                     std::int32_t accelerate_, InlineFunction<void()> onComplete_) {
  index = index_;
  startPos = startPos_;
  midPos = midPos_;
  targetTrans = targetTrans_;
  accelerate = accelerate_;
  onComplete = std::move(onComplete_);
  // The previous flight left the coin switched off, transparent and at double size, so all three
  // are undone here.
  gameObject().setActive(true);
  if (!image) image = gameObject().getComponent<Image>();
  if (Image* img = image.get()) img->color = {1, 1, 1, 1};
  transform().setLocalScale({1, 1, 1});
  transform().setPosition(startPos);
  tweenTimer = 0.0f;
}

void CoinTween::onFrame() {
  // The exact comparison works because the clamp below yields exactly 1.
  if (tweenTimer == 1.0f) return;
  GameObject* target = targetTrans.get();
  if (!target) return;  // not started, or the target is gone
  // The target's position is read anew in each frame, so the end of the curve follows a moving
  // target.
  transform().setPosition(GetBezierPos(tweenTimer, startPos, midPos, target->position()));
  tweenTimer = std::clamp(tweenTimer + time().deltaTime * Speed(), 0.0f, 1.0f);
  if (tweenTimer != 1.0f) return;

  // Runs once per flight, since the timer stays at 1 until the next Move.
  if (onComplete) onComplete();
  GameObject& self = transform();
  Ref<GameObject> coin = self;
  Tween& grow = tweenScale(self, {2, 2, 2}, kFadeTime);
  Image* img = image.get();
  if (!img) {
    // Nothing to fade: the coin is handed back once it has grown.
    grow.onComplete([coin] {
      if (GameObject* g = coin.get()) g->setActive(false);
    });
    return;
  }
  Ref<Image> weak = img;
  // The fade lasts as long as the growth and is tagged with the coin's own object, the one
  // onDestroy kills tweens for.
  tweens()
      .to(
          [weak] {
            return weak ? weak->color : Color{1, 1, 1, 0};
          },
          [weak](Color c) {
            if (Image* i = weak.get()) i->color = c;
          },
          Color{1, 1, 1, 0}, kFadeTime)
      .setTarget(tweenTarget(self))
      .onComplete([coin] {
        if (GameObject* g = coin.get()) g->setActive(false);
      });
}

}  // namespace sf::game
