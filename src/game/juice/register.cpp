/*
 * Makes RunSounds and RunJuice known to ComponentTypes under the names given here as strings.
 */
#include "game/juice/register.h"

#include "engine/core/scene.h"
#include "game/juice/run_juice.h"
#include "game/juice/run_sounds.h"

namespace sf::game {

void registerJuiceComponents() {
  ComponentTypes::add<RunSounds>("RunSounds");
  ComponentTypes::add<RunJuice>("RunJuice");
}

}  // namespace sf::game
