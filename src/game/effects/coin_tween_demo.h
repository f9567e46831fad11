#pragma once
// A developer driver of the coin burst panel: buttons 0 to 5 play a burst of
// each middle-point kind, buttons 6 and above one coin of each kind at double
// speed.

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CoinTweenPanel;

class CoinTweenDemo final : public Component {
 public:
  Ref<CoinTweenPanel> coinTweenPanel;
  Ref<GameObject> targetTrans;
  std::vector<Ref<Button>> buttons;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
};

}  // namespace sf::game
