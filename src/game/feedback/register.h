#pragma once
// Registers the component types of feedback/ (sound and vibration) by name.

#include <array>
#include <string_view>

namespace sf::game {

void registerFeedbackComponents();

// The pictures and sound clips of feedback/, by name (engine/core/content.h).
void registerFeedbackPictures();  // the sound and vibration switches' icons
void registerFeedbackClips();     // the music and the effects

// The levels the clips are made to (docs/audio.md has the measured figures):
// the music at about -16 LUFS integrated, each effect peaking at -1.5 dBFS,
// so that nothing reaches full scale and the effects sit with the music.
inline constexpr double kMusicLoudnessLufs = -16.0;
inline constexpr double kEffectPeakDbfs = -1.5;
// The clips that loop (the music); every other clip is an effect.
inline constexpr std::array<std::string_view, 1> kMusicClips = {"music"};

}  // namespace sf::game
