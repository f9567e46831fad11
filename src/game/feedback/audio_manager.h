#pragma once
// The sound switch (stored as "SoundOn") and the entry points for music and
// effects. Muting sets both players' volumes to 0; they keep playing.

#include <cstdint>
#include <functional>

#include "engine/core/scene.h"
#include "game/feedback/switch_listeners.h"

namespace sf::game {

class BGMManager;
class SFXManager;

class AudioManager final : public Component {
 private:
  static inline Ref<AudioManager> Instance;

 public:
  static SwitchListeners OnSwitch;
  static bool _soundon;
  Ref<SFXManager> sfxManager;
  Ref<BGMManager> bgmManager;

  void fields(FieldVisitor& v) override;
  void onCreate() override;

  static bool SoundOn() { return _soundon; }
  static void SoundOn(bool value);
  static void Switch();
  static void PlaySFX(std::int32_t index);
  static void PlayBgm(std::int32_t index);
  // Adds a listener, then tells every listener the current state. With an
  // owner, the listener is dropped once the owner is gone.
  static void BindEvent(std::function<void(bool)> actionEvent, const Object* owner = nullptr);

  static void ResetForTests();
};

}  // namespace sf::game
