/*
 * Keeps the process-wide sound switch and passes play requests to the two players. Each change
 * goes through SoundOn(bool), which sets the flag, stores it, adjusts the volumes and then tells
 * the listeners. Until a manager is created, play requests do nothing, though the switch still
 * works.
 */
#include "game/feedback/audio_manager.h"

#include "engine/core/audio.h"
#include "game/common/settings_keys.h"
#include "game/feedback/sound_players.h"

namespace sf::game {

SwitchListeners AudioManager::OnSwitch;
bool AudioManager::_soundon = false;

void AudioManager::fields(FieldVisitor& v) {
  field(v, "sfxManager", sfxManager);
  field(v, "bgmManager", bgmManager);
}

void AudioManager::onCreate() {
  // Must come before SoundOn, which reaches the players through Instance.
  Instance = this;
  SoundOn(readKey(keys::SoundOn) == 1);
}

void AudioManager::SoundOn(bool value) {
  _soundon = value;
  writeKey(keys::SoundOn, value ? 1 : 0);
  const float volume = value ? 1.0f : 0.0f;
  if (AudioManager* m = Instance.get()) {
    // The linked player may be a scene copy that removed itself; Live then gives the registered
    // one.
    if (SFXManager* sfx = SFXManager::Live(m->sfxManager.get())) {
      if (AudioSource* s = sfx->Source()) s->setVolume(volume);
    }
    if (BGMManager* bgm = BGMManager::Live(m->bgmManager.get())) {
      if (AudioSource* s = bgm->Source()) s->setVolume(volume);
    }
  }
  OnSwitch.tell(value);
}

void AudioManager::Switch() { SoundOn(!SoundOn()); }

void AudioManager::PlaySFX(std::int32_t index) {
  if (AudioManager* m = Instance.get()) {
    if (SFXManager* sfx = SFXManager::Live(m->sfxManager.get())) sfx->PlayClip(index);
  }
}

void AudioManager::PlayBgm(std::int32_t index) {
  if (AudioManager* m = Instance.get()) {
    if (BGMManager* bgm = BGMManager::Live(m->bgmManager.get())) bgm->PlayBgm(index);
  }
}

void AudioManager::BindEvent(std::function<void(bool)> actionEvent, const Object* owner) {
  OnSwitch.add(std::move(actionEvent), owner);
  // Earlier listeners are told again too, so a listener must accept a repeated state.
  OnSwitch.tell(SoundOn());
}

void AudioManager::ResetForTests() {
  Instance = nullptr;
  OnSwitch.clear();
  _soundon = false;
}

}  // namespace sf::game
