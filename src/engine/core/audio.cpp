/*
 * Each source notes its new state (playing flag, one-shot count, volume) and then passes the call
 * to one process-wide output, so that state reads the same with or without sound.
 */
#include "engine/core/audio.h"

#include <nlohmann/json.hpp>

namespace sf {

namespace {
class SilentOutput final : public AudioOutput {
 public:
  void play(AudioSource&) override {}
  void stop(AudioSource&) override {}
  void playOneShot(AudioSource&, const std::string&, float, float) override {}
  void update(AudioSource&) override {}
  void forget(AudioSource&) override {}
};
SilentOutput g_silent;
AudioOutput* g_output = nullptr;
}  // namespace

// Null stands for the silent output, so callers need no test, and setAudioOutput(nullptr) goes
// back to silence.
AudioOutput& audioOutput() { return g_output ? *g_output : g_silent; }
void setAudioOutput(AudioOutput* output) { g_output = output; }

// The source's fields still exist while this body runs, so the output can read them.
AudioSource::~AudioSource() { audioOutput().forget(*this); }

void AudioSource::play() {
  // Only stop() clears this flag: it stays true after a clip without a loop has run out.
  playing_ = true;
  audioOutput().play(*this);
}

void AudioSource::stop() {
  playing_ = false;
  audioOutput().stop(*this);
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale, float pitch) {
  ++oneShots_;
  audioOutput().playOneShot(*this, clipName, volumeScale, pitch);
}

void AudioSource::setVolume(float v) {
  volume = v;
  audioOutput().update(*this);
}

void AudioSource::onCreate() {
  if (playOnAwake && !clip.empty()) play();
}

void AudioSource::fields(FieldVisitor& v) {
  field(v, "clip", clip);
  field(v, "volume", volume);
  field(v, "loop", loop);
  field(v, "playOnAwake", playOnAwake);
  field(v, "music", music);
}

void AudioSource::dumpState(nlohmann::json& out) const {
  out["volume"] = volume;
  out["playing"] = playing_;
}

}  // namespace sf
