#pragma once
// Sound through SDL2_mixer. Each playing AudioSource gets a channel of its
// own for its clip (looping when the source loops); one-shots take any free
// channel and play over each other. A source's volume applies to its clip and
// to its one-shots still sounding, so muting a source silences them at once.
// Clips are the registered ones (soundClips(), engine/core/content.h), made
// or read the first time they play; an unknown clip name plays the registry's
// fallback for a looping or a one-shot source, so a scene with a misspelt clip
// still makes a sound.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/audio.h"

struct Mix_Chunk;

namespace sf::frontend {

class MixerOutput final : public AudioOutput {
 public:
  MixerOutput() = default;
  ~MixerOutput() override;
  MixerOutput(const MixerOutput&) = delete;
  MixerOutput& operator=(const MixerOutput&) = delete;

  // Opens the audio device (SDL's audio subsystem must be initialised).
  // False with a one-line reason; the game then stays silent.
  bool open(std::string* error);
  void close();
  bool isOpen() const { return open_; }
  // Holds all sound while the window is away, and lets it go on after.
  void setPaused(bool paused);

  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  void playOneShot(AudioSource& source, const std::string& clip, float volumeScale) override;
  void update(AudioSource& source) override;
  void forget(AudioSource& source) override;

  // Channels now sounding (for tests).
  int playingChannels() const;

 private:
  struct Voice {
    const AudioSource* source = nullptr;
    float scale = 1;
    bool main = false;  // the source's own clip (not a one-shot)
  };
  Mix_Chunk* chunk(const std::string& clip, bool looping);
  void setChannelVolume(int channel, const Voice& v, float sourceVolume);
  void reapFinished();

  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<Voice> voices_;  // by channel
};

}  // namespace sf::frontend
