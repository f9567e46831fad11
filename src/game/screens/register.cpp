#include "engine/core/scene.h"
#include "game/common/register.h"
#include "game/screens/result_panel.h"

namespace sf::game {

// ProgressBar is registered with the run's components.
void registerScreensComponents() {
  ComponentTypes::add<ResultPanel>("ResultPanel");
}

}  // namespace sf::game
