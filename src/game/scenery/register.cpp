/*
 * Puts five scenery component classes into the ComponentTypes registry.
 */
#include "engine/core/scene.h"
#include "game/scenery/register.h"
#include "game/scenery/float_on_sea.h"
#include "game/scenery/particle_auto_destruction.h"
#include "game/scenery/sky_background.h"
#include "game/scenery/spinners.h"

namespace sf::game {

void registerSceneryComponents() {
  ComponentTypes::add<FloatOnSea>("FloatOnSea");
  ComponentTypes::add<SkyBackground>("SkyBackground");
  // Both spinners register as concrete classes; their base Spinner has a protected constructor and
  // gets no name.
  ComponentTypes::add<StarRotate>("StarRotate");
  ComponentTypes::add<WindmillRotate>("WindmillRotate");
  ComponentTypes::add<ParticleAutoDestruction>("ParticleAutoDestruction");
}

}  // namespace sf::game
