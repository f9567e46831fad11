#include "game/common/runtime.h"

#include "game/common/register.h"

namespace sf::game {

void installRuntime(Engine& /*engine*/) {
  registerAllComponents();
  // The engine systems are installed here as they come: physics, cameras,
  // animators and particles.
}

}  // namespace sf::game
