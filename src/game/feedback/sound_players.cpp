/*
 * Plays music and effects by index into lists of clip names. An index outside the list, or a
 * player without an audio source, plays nothing. The static calls go to the registered player and
 * do nothing when there is none.
 */
#include "engine/base/log.h"
#include "game/feedback/sound_players.h"

namespace sf::game {

void BGMManager::fields(FieldVisitor& v) { field(v, "bgm_clip_list", bgm_clip_list); }

void BGMManager::onCreate() {
  SoundManagerBase<BGMManager>::onCreate();
  // The base only requests destruction and returns, so this code still runs for a copy; without
  // the check it would start the music a second time.
  if (gameObject().destroyRequested()) return;  // a reloaded scene's copy
  type = AudioType::BGM;
  if (AudioSource* s = Source()) {
    s->playOnAwake = true;
    s->loop = true;
  }
  PlayBgm(0);
}

void BGMManager::PlayBgm(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= bgm_clip_list.size()) return;
  AudioSource* s = Source();
  if (!s) return;
  const std::string& clip = bgm_clip_list[static_cast<std::size_t>(index)];
  // The current index is not treated specially: asking for it again stops and replays the clip.
  s->stop();
  s->clip = clip;
  s->play();
  Log::info("AudioManager:PlayBgm", clip);
}

void BGMManager::PlayBgmClip(std::int32_t index) {
  if (BGMManager* m = Instance()) m->PlayBgm(index);
}

void SFXManager::fields(FieldVisitor& v) { field(v, "clip_list", clip_list); }

void SFXManager::onCreate() {
  SoundManagerBase<SFXManager>::onCreate();
  if (gameObject().destroyRequested()) return;  // a reloaded scene's copy
  type = AudioType::SFX;
  if (AudioSource* s = Source()) {
    s->playOnAwake = false;
    s->loop = false;
  }
}

void SFXManager::PlayClip(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= clip_list.size()) return;
  AudioSource* s = Source();
  if (!s) return;
  const std::string& clip = clip_list[static_cast<std::size_t>(index)];
  // Unlike PlayBgm, this neither stops the source nor replaces its clip.
  s->playOneShot(clip);
  Log::info("AudioManager:PlaySFX", clip);
}

void SFXManager::Play(std::int32_t index) {
  if (SFXManager* m = Instance()) m->PlayClip(index);
}

}  // namespace sf::game
