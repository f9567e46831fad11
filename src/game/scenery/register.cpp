#include "engine/core/scene.h"
#include "game/common/register.h"

namespace sf::game {

void registerSceneryComponents() {}

}  // namespace sf::game
