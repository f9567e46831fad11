/*
 * Runs the settings buttons: creation hooks up the click, and the first frame binds to the switch.
 * A click only flips the switch; the sprite follows when the switch tells its listeners, so it
 * also follows changes made elsewhere.
 */
#include "game/feedback/switch_button_ui.h"

#include <cstdint>

#include "game/feedback/audio_manager.h"
#include "game/feedback/haptic_types.h"
#include "game/feedback/vibrator_manager.h"

namespace sf::game {

void SwitchButtonUI::onCreate() {
  // A hidden button returns before firstload is set, so onFirstFrame binds nothing for it.
  if (Hidden()) {
    gameObject().setActive(false);
    return;
  }
  if (Button* b = btn.get()) {
    if (Button* own = b->gameObject().getComponent<Button>()) own->addListener([this] { OnClick(); }, this);
  }
  firstload = true;
}

void SwitchButtonUI::onFirstFrame() {
  if (!firstload) return;
  firstload = false;
  // Binding to the sound switch reports its state at once, and AudioManager loads that state in
  // its own onCreate; waiting for the first frame lets that run first.
  Listen();
}

void SwitchButtonUI::methods(MethodVisitor& m) {
  m.method("OnClick", [this] { OnClick(); });
}

void SwitchButtonUI::OnClick() { Flip(); }

void SwitchButtonUI::UpdateInfo(bool on) {
  if (Image* img = btnImg.get()) img->sprite = on ? OnSprite() : OffSprite();
}

// ------------------------------------------------------------------ sound

void SoundBtnUI::fields(FieldVisitor& v) {
  field(v, "btn", btn);
  field(v, "btnImg", btnImg);
  field(v, "soundOnSprite", soundOnSprite);
  field(v, "soundOffSprite", soundOffSprite);
}

void SoundBtnUI::Flip() {
  // Switching first means the click plays at the new volume: heard when turning sound on, silent
  // when turning it off.
  AudioManager::Switch();
  AudioManager::PlaySFX(0);
}

void SoundBtnUI::Listen() {
  // The lambda holds a bare this; naming the button as owner drops the listener once the button is
  // destroyed.
  AudioManager::BindEvent([this](bool on) { UpdateInfo(on); }, this);
}

// -------------------------------------------------------------- vibration

void VibratorBtnUI::fields(FieldVisitor& v) {
  field(v, "btn", btn);
  field(v, "btnImg", btnImg);
  field(v, "vibratorOnSprite", vibratorOnSprite);
  field(v, "vibratorOffSprite", vibratorOffSprite);
}

bool VibratorBtnUI::Hidden() const { return VibratorManager::IsiPadOriPod(); }

void VibratorBtnUI::Flip() {
  VibratorManager::Switch();
  VibratorManager::Trigger(static_cast<std::int32_t>(HapticTypes::LightImpact));
}

void VibratorBtnUI::Listen() {
  VibratorManager::BindEvent([this](bool on) { UpdateInfo(on); }, this);
}

}  // namespace sf::game
