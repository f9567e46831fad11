// The icons of the sound switch (a speaker with waves, or crossed out) and
// of the vibration switch (a phone with shake lines, or struck through),
// drawn in assets/ui/.

#include "game/common/pictures.h"
#include "game/feedback/register.h"

namespace sf::game {

void registerFeedbackPictures() {
  for (const char* name : {"sound_on", "sound_off", "vibration_on", "vibration_off"}) addUiIcon(name);
}

}  // namespace sf::game
