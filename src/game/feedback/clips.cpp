// The game's sounds are files under assets/sounds/, written by
// scripts/make_sounds.py (docs/audio.md lists each with its level). A clip's
// name is its file's name without ".wav"; "bgm" is the music. A misspelt
// clip plays the music on a looping source and the click otherwise, so a
// scene with a wrong name still makes a sound.

#include "engine/core/content.h"
#include "game/feedback/register.h"

namespace sf::game {

void registerFeedbackClips() {
  SoundClipRegistry& clips = soundClips();
  for (std::string_view name : kSoundFiles) clips.addFile(std::string(name), "sounds/" + std::string(name) + ".wav");
  clips.alias("bgm", "music");
  clips.setFallbacks("music", "click");
}

}  // namespace sf::game
