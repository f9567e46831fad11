/*
 * Enters the offline component classes in the engine's type table under fixed text names, which do
 * not follow class renames.
 */
#include "engine/core/scene.h"
#include "game/offline/register.h"
#include "game/offline/game_manager.h"
#include "game/offline/standby_timer.h"
#include "game/offline/time_spane_test.h"

namespace sf::game {

void registerOfflineComponents() {
  ComponentTypes::add<StandbyTimer>("StandbyTimer");
  ComponentTypes::add<TimeSpaneTest>("TimeSpaneTest");
  ComponentTypes::add<GameManager>("GameManager");
}

}  // namespace sf::game
