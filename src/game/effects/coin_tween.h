#pragma once
// One coin icon of a coin burst: flies along a quadratic Bezier curve from a
// start point through a middle point into a target that may move, then grows,
// fades out and switches its object off, which hands it back to the pool.

#include <cstdint>

#include "engine/base/inline_function.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CoinTween final : public Component {
 public:
  float tweenTimer = 0.0f;
  Vec3 startPos{};
  Vec3 midPos{};
  Ref<GameObject> targetTrans;
  std::int32_t index = 0;
  Ref<Image> image;
  // Kept in place: a burst's twenty coins take no memory for their landings.
  InlineFunction<void()> onComplete;
  std::int32_t accelerate = -1;

  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;

  // Starts a flight. accelerate -1 means speed by index (1 + 0.1 x index per
  // second); otherwise the curve parameter grows by accelerate per second.
  void Move(std::int32_t index, Vec3 startPos, Vec3 midPos, Ref<GameObject> targetTrans, std::int32_t accelerate,
            InlineFunction<void()> onComplete);

  // The point of the quadratic Bezier curve at t: 2tu centre + u^2 start + t^2 end.
  static Vec3 GetBezierPos(float t, Vec3 start, Vec3 center, Vec3 end);

  // How fast tweenTimer grows per second.
  float Speed() const;
};

}  // namespace sf::game
