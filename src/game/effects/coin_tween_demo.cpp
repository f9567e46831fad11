/*
 * Gives each button below this object a click handler that plays one coin effect on the panel,
 * chosen by the button's position in the list of children found.
 */
#include "game/effects/coin_tween_demo.h"

#include "engine/base/log.h"
#include "game/effects/coin_tween_panel.h"

namespace sf::game {

namespace {
constexpr std::int32_t kDemoAmount = 300;
constexpr std::int32_t kBurstButtons = 6;
constexpr std::int32_t kSingleSpeed = 2;
}  // namespace

void CoinTweenDemo::fields(FieldVisitor& v) {
  field(v, "coinTweenPanel", coinTweenPanel);
  field(v, "targetTrans", targetTrans);
}

void CoinTweenDemo::onCreate() {
  buttons.clear();
  for (Button* b : gameObject().getComponentsInChildren<Button>()) buttons.emplace_back(b);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Button* b = buttons[i].get();
    // Skipping an empty entry does not shift the numbers of the buttons after it.
    if (!b) continue;
    const auto type = static_cast<std::int32_t>(i);
    b->addListener(
        [this, type] {
          CoinTweenPanel* panel = coinTweenPanel.get();
          if (!panel) return;
          const Vec3 start = transform().position();
          auto done = [] { Log::info("Complete"); };
          // Button 4 plays a burst of type 4, while button 7 sends a single coin of type 7 - 6 =
          // 1.
          if (type < kBurstButtons) {
            panel->ShowCoins(start, targetTrans, kDemoAmount, type, done);
          } else {
            panel->ShowSingleCoin(start, targetTrans, kDemoAmount, type - kBurstButtons, kSingleSpeed, done);
          }
        },
        this);
  }
}

}  // namespace sf::game
