/*
 * Makes this folder's two developer components creatable by name once registerDevtoolsComponents
 * has been called.
 */
#include "engine/core/scene.h"
#include "game/devtools/register.h"
#include "game/devtools/debug_text.h"
#include "game/devtools/update_frame.h"

namespace sf::game {

void registerDevtoolsComponents() {
  ComponentTypes::add<UpdateFrame>("UpdateFrame");
  ComponentTypes::add<DebugText>("DebugText");
}

}  // namespace sf::game
