#include "game/juice/register.h"

#include "engine/core/scene.h"
#include "game/juice/run_sounds.h"

namespace sf::game {

void registerJuiceComponents() { ComponentTypes::add<RunSounds>("RunSounds"); }

}  // namespace sf::game
