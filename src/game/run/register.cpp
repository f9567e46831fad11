#include "engine/core/scene.h"
#include "game/common/register.h"
#include "game/run/break.h"
#include "game/run/player_controller.h"
#include "game/run/rebound.h"
#include "game/run/runway.h"
#include "game/screens/progress_bar.h"

namespace sf::game {

void registerRunComponents() {
  ComponentTypes::add<PlayerController>("PlayerController");
  ComponentTypes::add<Break>("Break");
  ComponentTypes::add<Rebound>("Rebound");
  ComponentTypes::add<Runway>("Runway");
  ComponentTypes::add<ProgressBar>("ProgressBar");
}

}  // namespace sf::game
