// Money and the upgrades on the shop's buttons: the gold coin, and the icons
// of the spring pen, the elastic force (a catapult fork) and the earnings
// while away (a clock), drawn in assets/ui/.

#include "game/common/pictures.h"
#include "game/economy/register.h"

namespace sf::game {

void registerEconomyPictures() {
  for (const char* name : {"coin", "spring", "elastic", "clock"}) addUiIcon(name);
}

}  // namespace sf::game
