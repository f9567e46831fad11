#pragma once
// The sound players: the music player (BGMManager) and the effect player
// (SFXManager). Each player's object survives scene loads, and the first
// player of each kind is registered as its Instance.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "engine/core/scene.h"
#include "game/common/survive_loads.h"
#include "game/feedback/audio_type.h"

namespace sf::game {

// The common part of the two players; T is the player's own type.
template <class T>
class SoundManagerBase : public Component {
 public:
  Ref<AudioSource> audiosource;

  // The registered player of this kind, or nullptr.
  static T* Instance() { return instance_.get(); }

  void onCreate() override {
    // Each reload of the scene brings the scene's own copy of the player; the
    // first player of the process lives on (the music plays through the
    // reload), so the copy removes itself and the players never pile up.
    if (T* first = instance_.get();
        first && first != this && first->gameObject().isPersistent() && !first->destroyRequested()) {
      // Its source may have started on creation (the music plays on awake):
      // it stops before a sample is heard, so a reload never plays the
      // music twice, nor at all while the sound is off.
      if (AudioSource* s = gameObject().template getComponent<AudioSource>()) s->stop();
      gameObject().scene().destroy(gameObject());
      return;
    }
    requestSurviveLoads(gameObject());
    audiosource = gameObject().template getComponent<AudioSource>();
    if (!instance_) instance_ = static_cast<T*>(this);
  }

  // The audio source, looked up on first need when the player's own creation
  // has not run yet (the sound manager may be created first).
  AudioSource* Source() {
    if (!audiosource) audiosource = gameObject().template getComponent<AudioSource>();
    return audiosource.get();
  }

  static void ResetForTests() { instance_ = nullptr; }

  // The player to drive in place of `p` when `p` is a copy that removed
  // itself (or is gone): the registered one.
  static T* Live(T* p) { return p && !p->gameObject().destroyRequested() ? p : instance_.get(); }

 protected:
  AudioType type = AudioType::BGM;

 private:
  static inline Ref<T> instance_;
};

// The music player: plays clip 0 of its list on creation, looping.
class BGMManager final : public SoundManagerBase<BGMManager> {
 public:
  std::vector<std::string> bgm_clip_list;

  void fields(FieldVisitor& v) override;
  void onCreate() override;

  void PlayBgm(std::int32_t index);
  static void PlayBgmClip(std::int32_t index);
};

// The effect player: one-shot clips by index.
class SFXManager final : public SoundManagerBase<SFXManager> {
 public:
  std::vector<std::string> clip_list;

  void fields(FieldVisitor& v) override;
  void onCreate() override;

  void PlayClip(std::int32_t index);
  static void Play(std::int32_t index);
};

}  // namespace sf::game
