/*
 * Calls the subsystems' registration functions in turn; a new one takes effect once added here.
 */
#include "game/common/content.h"

namespace sf::game {

void registerGameContent() {
  registerCommonPictures();
  registerScreensPictures();
  registerEconomyPictures();
  registerFeedbackPictures();
  registerFeedbackClips();
  registerSceneryPictures();
}

}  // namespace sf::game
