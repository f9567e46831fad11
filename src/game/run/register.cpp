/*
 * Binds seven component classes to text names in the ComponentTypes registry, each spelled like
 * its class. A new component of this folder needs both its include and its own line here.
 */
#include "engine/core/scene.h"
#include "game/run/register.h"
#include "game/run/booster.h"
#include "game/run/break.h"
#include "game/run/player_controller.h"
#include "game/run/progress_bar.h"
#include "game/run/rebound.h"
#include "game/run/runway.h"
#include "game/run/speed_lines.h"

namespace sf::game {

void registerRunComponents() {
  ComponentTypes::add<PlayerController>("PlayerController");
  ComponentTypes::add<Break>("Break");
  ComponentTypes::add<Booster>("Booster");
  ComponentTypes::add<Rebound>("Rebound");
  ComponentTypes::add<Runway>("Runway");
  ComponentTypes::add<ProgressBar>("ProgressBar");
  ComponentTypes::add<SpeedLines>("SpeedLines");
}

}  // namespace sf::game
