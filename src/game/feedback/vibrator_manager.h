#pragma once
// The vibration switch and the entry point of every haptic request. The state
// is process-wide: the switch (stored as "VibratorEnable"), its listeners and
// the time of the last rate-limited pulse.

#include <cstdint>
#include <functional>

#include "engine/core/scene.h"
#include "game/feedback/switch_listeners.h"

namespace sf::game {

class VibratorManager final : public Component {
 public:
  void onCreate() override;

  // Sends the pulse of a HapticTypes value when vibration is on; logs either
  // way. Never throws: a failing pulse is logged.
  static void Trigger(std::int32_t level);
  // Trigger, at most once per `interval` seconds of game time.
  static void UpdateTrigger(std::int32_t level, float interval);
  // True on devices whose model text contains "Pad" or "Pod".
  static bool IsiPadOriPod();
  static void Switch();
  // Adds a listener, then tells every listener the current state. With an
  // owner, the listener is dropped once the owner is gone.
  static void BindEvent(std::function<void(bool)> actionEvent, const Object* owner = nullptr);

  static bool VibratorEnabled() { return _vibratorEnable; }
  static std::size_t ListenerCount() { return _onSwitch.count(); }
  // Back to the state of a fresh process (tests).
  static void ResetForTests();

 private:
  static bool VibratorEnable() { return _vibratorEnable; }
  static void VibratorEnable(bool value);

  static SwitchListeners _onSwitch;
  static bool _vibratorEnable;
  static float _lastTriggerTime;
};

}  // namespace sf::game
