#pragma once
// Audio sources: a clip, a volume, a loop flag and play-on-create. The sound
// itself goes through an AudioOutput: silent unless one is installed (the
// game's mixer, engine/audio/mixer.h, feeding the window's sound device or a
// file).

#include <string>

#include "engine/core/scene.h"

namespace sf {

class AudioSource;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void play(AudioSource& source) = 0;
  virtual void stop(AudioSource& source) = 0;
  // `pitch` scales the playback rate (2: an octave up, and half as long).
  virtual void playOneShot(AudioSource& source, const std::string& clip, float volumeScale, float pitch) = 0;
  // Volume, loop or clip changed while playing.
  virtual void update(AudioSource& source) = 0;
  virtual void forget(AudioSource& source) = 0;
};

// The output in use; a silent one unless the front end installs another.
AudioOutput& audioOutput();
void setAudioOutput(AudioOutput* output);

class AudioSource final : public Component {
 public:
  ~AudioSource() override;
  std::string clip;  // a sound clip's name (soundClips(), engine/core/content.h)
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  bool music = false;  // plays on the music bus (ducked under loud effects), else on the effects bus

  void play();
  void stop();
  void playOneShot(const std::string& clipName, float volumeScale = 1.0f, float pitch = 1.0f);
  void setVolume(float v);
  bool isPlaying() const { return playing_; }
  // How many one-shots were started (for tests and the dump).
  int oneShotCount() const { return oneShots_; }

  void onCreate() override;
  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;

 private:
  bool playing_ = false;
  int oneShots_ = 0;
};

}  // namespace sf
