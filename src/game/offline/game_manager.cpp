/*
 * Clears the shared playing flag whenever a GameManager is created.
 */
#include "game/offline/game_manager.h"

namespace sf::game {

bool GameManager::isPlaying = false;

void GameManager::onCreate() { isPlaying = false; }

}  // namespace sf::game
