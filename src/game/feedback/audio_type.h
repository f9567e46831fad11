/*
 * Tells the two kinds of player apart: music and effects.
 */
#pragma once

#include <cstdint>

namespace sf::game {

enum class AudioType : std::int32_t { BGM = 0, SFX = 1 };

}  // namespace sf::game
