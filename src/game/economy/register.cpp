/*
 * Ties the economy component types to the names under which ComponentTypes knows them; each string
 * matches its class name.
 */
#include "engine/core/scene.h"
#include "game/economy/register.h"
#include "game/economy/character_data.h"
#include "game/economy/standby_rewards.h"

namespace sf::game {

void registerEconomyComponents() {
  ComponentTypes::add<CharacterData>("CharacterData");
  ComponentTypes::add<StandbyRewards>("StandbyRewards");
}

}  // namespace sf::game
