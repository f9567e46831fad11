// The timing meter's pointer and the screens' arrows: one arrow pointing up,
// drawn in assets/ui/.

#include "engine/core/content.h"
#include "game/common/pictures.h"
#include "game/screens/register.h"

namespace sf::game {

void registerScreensPictures() {
  addUiIcon("arrow");
  pictures().alias("pointer", "arrow");
}

}  // namespace sf::game
