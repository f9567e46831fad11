/*
 * Gates haptic requests behind a stored on/off switch and passes them to AndroidTaptic. Changing
 * the switch updates the flag, stores it and then tells the listeners, so a listener that reads
 * the state sees the new value. All state is static and shared by every caller.
 */
#include "game/feedback/vibrator_manager.h"

#include <exception>
#include <string>

#include "engine/android/platform_info.h"
#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/core/time.h"
#include "game/common/settings_keys.h"
#include "game/feedback/android_taptic.h"
#include "game/feedback/haptic_types.h"

namespace sf::game {

SwitchListeners VibratorManager::_onSwitch;
bool VibratorManager::_vibratorEnable = false;
float VibratorManager::_lastTriggerTime = 0.0f;

void VibratorManager::onCreate() { VibratorEnable(readKey(keys::VibratorEnable) == 1); }

void VibratorManager::VibratorEnable(bool value) {
  _vibratorEnable = value;
  writeKey(keys::VibratorEnable, value ? 1 : 0);
  _onSwitch.tell(value);
}

void VibratorManager::Trigger(std::int32_t level) {
  if (!_vibratorEnable) {
    Log::info("[VibratorManager]:VibratorEnable==False");
    return;
  }
  try {
    // The level is cast unchecked; a number outside the enumeration sends no pulse but is still
    // logged as triggered.
    AndroidTaptic::Haptic(static_cast<HapticTypes>(level));
    Log::info("[VibratorManager]:Trigger", intText(level));
  } catch (const std::exception& e) {
    Log::info(e.what());
  } catch (...) {
    Log::info("[VibratorManager]:Trigger failed");
  }
}

void VibratorManager::UpdateTrigger(std::int32_t level, float interval) {
  const double now = time().time;
  // With a last time of 10.0 and an interval of 0.5, a call at 10.3 is dropped and one at 10.5
  // passes. The time starts at 0, so calls earlier than one interval into game time are dropped
  // too.
  if (now - static_cast<double>(_lastTriggerTime) >= static_cast<double>(interval)) {
    Trigger(level);
    // One stamp serves all levels, and it moves even when the switch is off or the pulse failed;
    // direct Trigger calls leave it alone.
    _lastTriggerTime = static_cast<float>(now);
  }
}

bool VibratorManager::IsiPadOriPod() {
  const std::string model = deviceModel();
  return model.find("Pad") != std::string::npos || model.find("Pod") != std::string::npos;
}

void VibratorManager::Switch() { VibratorEnable(!VibratorEnable()); }

void VibratorManager::BindEvent(std::function<void(bool)> actionEvent, const Object* owner) {
  _onSwitch.add(std::move(actionEvent), owner);
  _onSwitch.tell(VibratorEnable());
}

void VibratorManager::ResetForTests() {
  _onSwitch.clear();
  _vibratorEnable = false;
  _lastTriggerTime = 0.0f;
}

}  // namespace sf::game
