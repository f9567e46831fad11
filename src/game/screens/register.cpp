/*
 * Binds the meter, the two panels, the road banner and the best-distance component to text keys
 * spelled like their class names, so that each type can be found by name.
 */
#include "engine/core/scene.h"
#include "game/screens/best_distance.h"
#include "game/screens/register.h"
#include "game/screens/result_panel.h"
#include "game/screens/road_banner.h"
#include "game/screens/spin.h"
#include "game/screens/upgrade_panel.h"

namespace sf::game {

void registerScreensComponents() {
  ComponentTypes::add<Spin>("Spin");
  ComponentTypes::add<ResultPanel>("ResultPanel");
  ComponentTypes::add<RoadBanner>("RoadBanner");
  ComponentTypes::add<UpgradePanel>("UpgradePanel");
  ComponentTypes::add<BestDistance>("BestDistance");
}

}  // namespace sf::game
