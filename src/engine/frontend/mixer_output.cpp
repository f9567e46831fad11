#include "engine/frontend/mixer_output.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/base/input_file.h"

namespace sf::frontend {

namespace {

// SDL_mixer reads the clip (file or made bytes) into the device's format,
// 16-bit stereo at the mix's rate; the mixer keeps it as mono floats.
bool loadWithMixer(const SoundClipRegistry::Entry& e, PcmClip& out, std::string* error) {
  SoundBytes bytes;
  const std::string what = e.make ? e.name : contentPath(e.file);
  if (e.make) {
    bytes = e.make();
  } else {
    // Read like every file the game is given: a regular file under the cap.
    std::optional<std::string> file = readInputFile(what, error);
    if (!file) return false;
    bytes.assign(file->begin(), file->end());
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The stream is closed here: the mixer does not close it on every failure.
  Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!c) {
    if (error) *error = what + ": " + Mix_GetError();
    return false;
  }
  const std::size_t frames = c->alen / 4;
  out.rate = SoftMixer::kRate;
  out.samples.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    std::int16_t lr[2];
    std::memcpy(lr, c->abuf + 4 * i, 4);
    out.samples[i] = static_cast<std::int16_t>((lr[0] + lr[1]) >> 1);
  }
  Mix_FreeChunk(c);
  return true;
}

}  // namespace

MixerOutput::MixerOutput() { mixer_.setDecoder(loadWithMixer); }
MixerOutput::~MixerOutput() { close(); }

bool MixerOutput::open(std::string* error) {
  if (open_) return true;
  // No format changes allowed: SDL converts to what the hardware takes, and
  // the hook always gets 16-bit stereo at the mix's rate.
  if (Mix_OpenAudioDevice(SoftMixer::kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    if (error) *error = std::string("audio: cannot open the device: ") + Mix_GetError();
    return false;
  }
  mixer_.preloadAll();
  Mix_HookMusic(&MixerOutput::feed, this);
  open_ = true;
  return true;
}

void MixerOutput::close() {
  if (!open_) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  open_ = false;
  stopRecording(nullptr);
}

void MixerOutput::feed(void* self, std::uint8_t* stream, int bytes) {
  auto* m = static_cast<MixerOutput*>(self);
  const std::lock_guard<std::mutex> hold(m->lock_);
  const auto frames = static_cast<std::size_t>(std::max(0, bytes) / 4);
  if (m->paused_) {
    std::memset(stream, 0, frames * 4);
    return;
  }
  const std::size_t perPiece = m->piece_.size() / 2;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(perPiece, frames - done);
    m->mixer_.render(m->piece_.data(), n);
    if (m->recording_.isOpen()) m->recording_.write(m->piece_.data(), n);
    std::memcpy(stream + done * 4, m->piece_.data(), n * 4);
    done += n;
  }
}

void MixerOutput::setPaused(bool paused) {
  const std::lock_guard<std::mutex> hold(lock_);
  paused_ = paused;
}

bool MixerOutput::record(const std::string& path, std::string* error) {
  const std::lock_guard<std::mutex> hold(lock_);
  return recording_.open(path, SoftMixer::kRate, error);
}

bool MixerOutput::stopRecording(std::string* error) {
  const std::lock_guard<std::mutex> hold(lock_);
  return recording_.close(error);
}

// A clip is decoded before the lock is taken: SDL_mixer takes the device's
// lock while it loads, and the device holds it while it asks for samples.
void MixerOutput::play(AudioSource& source) {
  mixer_.prepare(source.clip, source.loop);
  const std::lock_guard<std::mutex> hold(lock_);
  mixer_.play(source);
}
void MixerOutput::stop(AudioSource& source) {
  const std::lock_guard<std::mutex> hold(lock_);
  mixer_.stop(source);
}
void MixerOutput::playOneShot(AudioSource& source, const std::string& clip, float volumeScale, float pitch) {
  mixer_.prepare(clip, false);
  const std::lock_guard<std::mutex> hold(lock_);
  mixer_.playOneShot(source, clip, volumeScale, pitch);
}
void MixerOutput::update(AudioSource& source) {
  const std::lock_guard<std::mutex> hold(lock_);
  mixer_.update(source);
}
void MixerOutput::forget(AudioSource& source) {
  const std::lock_guard<std::mutex> hold(lock_);
  mixer_.forget(source);
}

int MixerOutput::playingChannels() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return mixer_.voicesSounding();
}

void MixerOutput::renderForTest(std::int16_t* out, std::size_t frames) {
  const std::lock_guard<std::mutex> hold(lock_);
  mixer_.render(out, frames);
}

}  // namespace sf::frontend
