/*
 * Pays out an amount as coin icons in flight. A show call picks idle coins from the pool, topping
 * it up from the template, gives each a middle point and starts it with a landing callback; the
 * callbacks return to the panel, which logs each coin's share. Both show calls share burst_ as
 * their working list and refill it on every call, so its contents matter only until the coins have
 * been started.
 */
#include "game/effects/coin_tween_panel.h"

#include <string>
#include <type_traits>

#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "game/effects/coin_tween.h"

namespace sf::game {

namespace {
// Any mode name other than "camera" or "world", an empty one included, counts as overlay.
std::int32_t renderModeOf(const Canvas& canvas) {
  Canvas::RenderMode mode = canvas.renderMode;
  if (!canvas.created()) {
    // Its own creation has not run yet: read the mode from the scene's name.
    mode = canvas.renderModeName == "camera"  ? Canvas::RenderMode::Camera
           : canvas.renderModeName == "world" ? Canvas::RenderMode::World
                                              : Canvas::RenderMode::Overlay;
  }
  return static_cast<std::int32_t>(mode);
}
}  // namespace

void CoinTweenPanel::fields(FieldVisitor& v) { field(v, "coinTemplate", coinTemplate); }

void CoinTweenPanel::onCreate() {
  burst_.reserve(kBurstCoins);
  coinTweens.clear();
  gameObject().forEachComponentInChildren<CoinTween>([this](CoinTween* c) { coinTweens.emplace_back(c); }, true);
  // Room for a burst's coins made from the template later, in play.
  coinTweens.reserve(coinTweens.size() + kBurstCoins);
  tweenParentTrans = gameObject().findChild("Coins");
  midTrans = gameObject().findChild("Mid");
  // With no canvas at or above the panel the mode stays 0, overlay, and GetMidPos scales its
  // offsets by 100.
  if (Canvas* canvas = gameObject().getComponentInParent<Canvas>()) canvasRenderMode = renderModeOf(*canvas);
}

std::vector<CoinTween*> CoinTweenPanel::GetTweenList(std::int32_t count) {
  std::vector<CoinTween*> out;
  PickCoins(count, out);
  return out;
}

// Picking does not mark a coin as taken: a coin is free as long as its object is inactive. Start
// the picked coins before picking again, or the same ones come back.
void CoinTweenPanel::PickCoins(std::int32_t count, std::vector<CoinTween*>& out) {
  out.clear();
  if (count <= 0) return;
  const std::size_t wanted = static_cast<std::size_t>(count);
  for (const Ref<CoinTween>& ref : coinTweens) {
    if (out.size() >= wanted) break;
    CoinTween* c = ref.get();
    if (c && !c->gameObject().activeInHierarchy()) out.push_back(c);
  }
  GameObject* templ = coinTemplate.get();
  GameObject* parent = tweenParentTrans ? tweenParentTrans.get() : &gameObject();
  // With 20 wanted and 12 idle, 8 are made here and join the pool for later bursts. Without a
  // template the list stays short or even empty, so callers must work from its size and not from
  // the count they asked for.
  while (out.size() < wanted && templ) {
    GameObject& made = gameObject().scene().instantiate(*templ, parent);
    CoinTween* c = made.getComponent<CoinTween>();
    if (!c) c = &made.addComponent<CoinTween>();
    coinTweens.emplace_back(c);
    out.push_back(c);
  }
}

// Types 1 to 5 scatter the point around the base; any other type returns the base itself, so every
// coin of such a burst bends through the same point.
Vec3 CoinTweenPanel::GetMidPos(std::int32_t typeIndex) {
  const Vec3 base = midTrans ? midTrans->position() : gameObject().position();
  float x = 0.0f;
  float y = 0.0f;
  Random& r = random();
  switch (typeIndex) {
    case 1:
      x = r.range(1.5f, -1.5f);
      y = static_cast<float>(r.range(-2, 0));
      break;
    case 2:
      x = static_cast<float>(r.range(-3, 3));
      y = static_cast<float>(r.range(-3, 0));
      break;
    case 3:
      x = static_cast<float>(r.range(-6, 6));
      y = static_cast<float>(r.range(-3, 3));
      break;
    case 4:
      x = static_cast<float>(r.range(-6, 6));
      y = static_cast<float>(r.range(-3, 0));
      break;
    case 5:
      x = static_cast<float>(r.range(-6, 7));
      y = static_cast<float>(r.range(-8, 0));
      break;
    default:
      return base;
  }
  // The offsets above are in camera-canvas units. From a base of (500, 800), an offset of (-2, -1)
  // gives (498, 799) in camera mode and (300, 700) in the other modes; z is kept.
  const float scale = canvasRenderMode == static_cast<std::int32_t>(Canvas::RenderMode::Camera) ? 1.0f : 100.0f;
  return {base.x + x * scale, base.y + y * scale, base.z};
}

void CoinTweenPanel::ShowCoins(Vec3 startPos, Ref<GameObject> targetTrans, std::int32_t coinAmount, std::int32_t type,
                               const std::function<void()>& onComplete) {
  std::vector<CoinTween*>& coins = burst_;
  PickCoins(kBurstCoins, coins);
  // With no coin to fly, nothing is logged and onComplete is not called.
  if (coins.empty()) return;
  const std::int32_t n = static_cast<std::int32_t>(coins.size());
  // Divides by the coins actually picked. For 50 over 20 coins, timecoin is 2 and finalcoin is 2 +
  // 10 = 12, and 19 x 2 + 12 = 50. An amount of 7 gives 0 and 7, so coin 0 carries it all.
  const std::int32_t timecoin = coinAmount / n;
  const std::int32_t finalcoin = timecoin + coinAmount % n;
  Ref<CoinTweenPanel> self = this;
  for (std::int32_t i = 0; i < n; ++i) {
    const Vec3 mid = GetMidPos(type);
    // A copy of its own (not const, so that the coin can keep it in place).
    auto landed = [self, i, finalcoin, timecoin, done = onComplete] {
      // If the panel is gone by the time the coin lands, the share is not logged and onComplete
      // does not run; ShowSingleCoin calls its callback even then.
      if (CoinTweenPanel* p = self.get()) p->TweenCompleteAction(i, finalcoin, timecoin, done);
    };
    static_assert(sizeof(landed) <= 64 && std::is_nothrow_move_constructible_v<decltype(landed)>,
                  "a coin's landing is kept in the coin, not on the heap");
    // Passing -1 sets the speed by index: coin 0 grows by 1.0 per second and coin 19 by 2.9. Coin
    // 0 is therefore the slowest, which is why its landing can stand for the end of the burst.
    coins[static_cast<std::size_t>(i)]->Move(i, startPos, mid, targetTrans, -1, std::move(landed));
  }
}

void CoinTweenPanel::ShowSingleCoin(Vec3 startPos, Ref<GameObject> targetTrans, std::int32_t coinAmount,
                                    std::int32_t type, std::int32_t acce, const std::function<void()>& onComplete) {
  std::vector<CoinTween*>& coins = burst_;
  PickCoins(1, coins);
  if (coins.empty()) return;
  const Vec3 mid = GetMidPos(type);
  Ref<CoinTweenPanel> self = this;
  coins[0]->Move(0, startPos, mid, targetTrans, acce, [self, coinAmount, done = onComplete] {
    if (CoinTweenPanel* p = self.get()) p->AddCoin(coinAmount);
    if (done) done();
  });
}

void CoinTweenPanel::TweenCompleteAction(std::int32_t index, std::int32_t finalcoin, std::int32_t timecoin,
                                         const std::function<void()>& returnAction) {
  if (index != 0) {
    AddCoin(timecoin);
    return;
  }
  // The share is logged before the callback runs, so the caller's code comes after coin 0's part
  // is reported.
  AddCoin(finalcoin);
  if (returnAction) returnAction();
}

// Only writes the log line; no balance changes here.
void CoinTweenPanel::AddCoin(std::int32_t coin) { Log::info("金币+", intText(coin)); }

}  // namespace sf::game
