#include "engine/core/scene.h"
#include "game/common/register.h"
#include "game/economy/character_data.h"

namespace sf::game {

void registerEconomyComponents() { ComponentTypes::add<CharacterData>("CharacterData"); }

}  // namespace sf::game
