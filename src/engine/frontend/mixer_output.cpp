#include "engine/frontend/mixer_output.h"

#include <algorithm>
#include <optional>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/base/input_file.h"
#include "engine/base/log.h"
#include "engine/core/content.h"

namespace sf::frontend {

namespace {
constexpr int kChannels = 32;
}

MixerOutput::~MixerOutput() { close(); }

bool MixerOutput::open(std::string* error) {
  if (open_) return true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = std::string("audio: cannot open the device: ") + Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(kChannels);
  voices_.assign(kChannels, Voice{});
  open_ = true;
  return true;
}

void MixerOutput::close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
  chunks_.clear();
  Mix_CloseAudio();
  open_ = false;
}

void MixerOutput::setPaused(bool paused) {
  if (open_) SDL_PauseAudio(paused ? 1 : 0);
}

Mix_Chunk* MixerOutput::chunk(const std::string& clip, bool looping) {
  const SoundClipRegistry::Entry* e = soundClips().resolve(clip, looping);
  if (!e) return nullptr;
  auto it = chunks_.find(e->name);
  if (it != chunks_.end()) return it->second;
  SoundBytes bytes;
  SDL_RWops* rw = nullptr;
  if (e->make) {
    bytes = e->make();
    rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  } else {
    // Read like every file the game is given: a regular file under the cap.
    std::string why;
    std::optional<std::string> file = readInputFile(contentPath(e->file), &why);
    if (!file) {
      Log::warning("Sound: cannot load the clip \"" + e->name + "\": " + why);
      chunks_[e->name] = nullptr;
      return nullptr;
    }
    bytes.assign(file->begin(), file->end());
    rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  }
  // The stream is closed here: the mixer does not close it on every failure.
  Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  // A clip that does not load is said once and remembered as silence.
  if (!c) Log::warning("Sound: cannot load the clip \"" + e->name + "\": " + Mix_GetError());
  chunks_[e->name] = c;
  return c;
}

void MixerOutput::setChannelVolume(int channel, const Voice& v, float sourceVolume) {
  float vol = std::clamp(sourceVolume * v.scale, 0.0f, 1.0f);
  Mix_Volume(channel, static_cast<int>(vol * MIX_MAX_VOLUME + 0.5f));
}

void MixerOutput::reapFinished() {
  for (int ch = 0; ch < kChannels; ++ch)
    if (voices_[static_cast<std::size_t>(ch)].source && !Mix_Playing(ch)) voices_[static_cast<std::size_t>(ch)] = {};
}

void MixerOutput::play(AudioSource& source) {
  if (!open_) return;
  stop(source);
  Mix_Chunk* c = chunk(source.clip, source.loop);
  if (!c) return;
  reapFinished();
  int ch = Mix_PlayChannel(-1, c, source.loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return;
  Voice v{&source, 1.0f, true};
  voices_[static_cast<std::size_t>(ch)] = v;
  setChannelVolume(ch, v, source.volume);
}

void MixerOutput::stop(AudioSource& source) {
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    Voice& v = voices_[static_cast<std::size_t>(ch)];
    if (v.source == &source && v.main) {
      Mix_HaltChannel(ch);
      v = {};
    }
  }
}

void MixerOutput::playOneShot(AudioSource& source, const std::string& clip, float volumeScale) {
  if (!open_) return;
  Mix_Chunk* c = chunk(clip, false);
  if (!c) return;
  reapFinished();
  int ch = Mix_PlayChannel(-1, c, 0);
  if (ch < 0 || ch >= kChannels) return;
  Voice v{&source, volumeScale, false};
  voices_[static_cast<std::size_t>(ch)] = v;
  setChannelVolume(ch, v, source.volume);
}

void MixerOutput::update(AudioSource& source) {
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    Voice& v = voices_[static_cast<std::size_t>(ch)];
    if (v.source != &source) continue;
    setChannelVolume(ch, v, source.volume);
  }
}

void MixerOutput::forget(AudioSource& source) {
  if (!open_) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    Voice& v = voices_[static_cast<std::size_t>(ch)];
    if (v.source == &source) {
      Mix_HaltChannel(ch);
      v = {};
    }
  }
}

int MixerOutput::playingChannels() const {
  if (!open_) return 0;
  return Mix_Playing(-1);
}

}  // namespace sf::frontend
