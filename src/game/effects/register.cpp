/*
 * Makes the coin burst components known to ComponentTypes, each under a string equal to its class
 * name.
 */
#include "engine/core/scene.h"
#include "game/effects/register.h"
#include "game/effects/coin_tween.h"
#include "game/effects/coin_tween_demo.h"
#include "game/effects/coin_tween_panel.h"

namespace sf::game {

void registerEffectsComponents() {
  ComponentTypes::add<CoinTweenPanel>("CoinTweenPanel");
  ComponentTypes::add<CoinTween>("CoinTween");
  ComponentTypes::add<CoinTweenDemo>("CoinTweenDemo");
}

}  // namespace sf::game
