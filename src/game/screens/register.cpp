#include "engine/core/scene.h"
#include "game/common/register.h"
#include "game/screens/result_panel.h"
#include "game/screens/spin.h"
#include "game/screens/upgrade_panel.h"

namespace sf::game {

// ProgressBar is registered with the run's components.
void registerScreensComponents() {
  ComponentTypes::add<Spin>("Spin");
  ComponentTypes::add<ResultPanel>("ResultPanel");
  ComponentTypes::add<UpgradePanel>("UpgradePanel");
}

}  // namespace sf::game
