#pragma once
// Sound on the device: SDL_mixer opens it (44.1 kHz, 16-bit stereo, SDL
// converting for the hardware) and loads the clips, and the game's own mixer
// (engine/audio/mixer.h) makes every sample, fed to SDL_mixer as its music
// hook. What the device plays can be recorded into a WAV file as it plays.
//
// The device's thread asks for samples while the game's thread starts and
// stops sounds: each side holds the lock while it touches the mixer.

#include <cstdint>
#include <array>
#include <mutex>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/audio/wav.h"
#include "engine/core/audio.h"

namespace sf::frontend {

class MixerOutput final : public AudioOutput {
 public:
  MixerOutput();
  ~MixerOutput() override;
  MixerOutput(const MixerOutput&) = delete;
  MixerOutput& operator=(const MixerOutput&) = delete;

  // Opens the audio device (SDL's audio subsystem must be initialised) and
  // decodes every registered clip. False with a one-line reason; the game
  // then stays silent.
  bool open(std::string* error);
  void close();
  bool isOpen() const { return open_; }
  // Holds all sound while the window is away, and lets it go on after.
  void setPaused(bool paused);
  // Writes what the device plays from now on into `path` (16-bit stereo
  // WAV), until stopRecording() or close().
  bool record(const std::string& path, std::string* error);
  bool stopRecording(std::string* error);

  void play(AudioSource& source) override;
  void stop(AudioSource& source) override;
  void playOneShot(AudioSource& source, const std::string& clip, float volumeScale, float pitch) override;
  void update(AudioSource& source) override;
  void forget(AudioSource& source) override;

  // Voices now sounding (for tests).
  int playingChannels() const;
  // Mixes `frames` frames as the device would, on the calling thread (for
  // tests: the dummy driver's pace is not the test's).
  void renderForTest(std::int16_t* out, std::size_t frames);

 private:
  static void feed(void* self, std::uint8_t* stream, int bytes);

  bool open_ = false;
  bool paused_ = false;
  mutable std::mutex lock_;
  SoftMixer mixer_;
  WavWriter recording_;
  // The device's buffer is bytes with no promise of 16-bit alignment: the mix
  // is made here a piece at a time and copied in.
  std::array<std::int16_t, std::size_t{2} * 512> piece_{};
};

}  // namespace sf::frontend
