#pragma once
// Registers the component types of feedback/ (sound and vibration) by name.

#include <array>
#include <string_view>

namespace sf::game {

void registerFeedbackComponents();

// The pictures and sound clips of feedback/, by name (engine/core/content.h).
void registerFeedbackPictures();  // the sound and vibration switches' icons
void registerFeedbackClips();     // the music and the effects

// The sound files under assets/sounds/ (NAME.wav), each registered as the
// clip NAME, and the levels scripts/make_sounds.py writes them at (the
// sound-file test measures them again): the music at -20 LUFS integrated,
// each effect's loudest 400 ms at -16 LUFS, no file above -3 dBFS.
inline constexpr std::array<std::string_view, 16> kSoundFiles = {
    "music",  "click", "coin",    "tally",  "spring_tension", "spring_release", "wind",     "pad",
    "target", "crate", "cushion", "bounce", "splash",         "road",           "purchase", "combo"};
inline constexpr double kMusicLoudnessLufs = -20.0;
inline constexpr double kEffectLoudnessLufs = -16.0;
inline constexpr double kSoundFilePeakDbfs = -3.0;
// The clips that loop (the music); every other clip is an effect.
inline constexpr std::array<std::string_view, 1> kMusicClips = {"music"};

}  // namespace sf::game
