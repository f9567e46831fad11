/*
 * Wires a button to the vibration switch and keeps its icon in step. A click flips the switch,
 * whose listeners include UpdateInfo from the first frame on, and that call changes the sprite.
 */
#include "game/feedback/vibrator_btn_ui.h"

#include "game/feedback/haptic_types.h"
#include "game/feedback/vibrator_manager.h"

namespace sf::game {

void VibratorBtnUI::fields(FieldVisitor& v) {
  field(v, "btn", btn);
  field(v, "btnImg", btnImg);
  field(v, "vibratorOnSprite", vibratorOnSprite);
  field(v, "vibratorOffSprite", vibratorOffSprite);
}

void VibratorBtnUI::onCreate() {
  if (VibratorManager::IsiPadOriPod()) {
    gameObject().setActive(false);
    // Leaves firstload false, so the hidden button binds no listener even if its first frame comes
    // later.
    return;
  }
  if (Button* b = btn.get()) {
    if (Button* own = b->gameObject().getComponent<Button>()) own->addListener([this] { OnClick(); }, this);
  }
  firstload = true;
}

void VibratorBtnUI::onFirstFrame() {
  if (!firstload) return;
  firstload = false;
  VibratorManager::BindEvent([this](bool on) { UpdateInfo(on); }, this);
}

void VibratorBtnUI::methods(MethodVisitor& m) {
  m.method("OnClick", [this] { OnClick(); });
}

void VibratorBtnUI::OnClick() {
  // Flipped before the pulse, so turning vibration on is felt at once, while turning it off yields
  // just a log line.
  VibratorManager::Switch();
  VibratorManager::Trigger(static_cast<std::int32_t>(HapticTypes::LightImpact));
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable) {
  if (Image* img = btnImg.get()) img->sprite = isVibratorEnable ? vibratorOnSprite : vibratorOffSprite;
}

}  // namespace sf::game
