/*
 * Wires a button to the sound switch and keeps its icon in step. A click never touches the icon
 * itself: the switch tells its listeners, and UpdateInfo, bound in the first frame, picks the
 * sprite. Binding also tells the current state, which sets the first icon.
 */
#include "game/feedback/sound_btn_ui.h"

#include "game/feedback/audio_manager.h"

namespace sf::game {

void SoundBtnUI::fields(FieldVisitor& v) {
  field(v, "btn", btn);
  field(v, "btnImg", btnImg);
  field(v, "soundOnSprite", soundOnSprite);
  field(v, "soundOffSprite", soundOffSprite);
}

void SoundBtnUI::onCreate() {
  if (Button* b = btn.get()) {
    if (Button* own = b->gameObject().getComponent<Button>()) own->addListener([this] { OnClick(); }, this);
  }
  firstload = true;
}

void SoundBtnUI::onFirstFrame() {
  if (!firstload) return;
  firstload = false;
  AudioManager::BindEvent([this](bool on) { UpdateInfo(on); }, this);
}

void SoundBtnUI::methods(MethodVisitor& m) {
  m.method("OnClick", [this] { OnClick(); });
}

void SoundBtnUI::OnClick() {
  // Flipped first, so the click sound goes out at the new volume: heard when turning sound on,
  // silent when turning it off.
  AudioManager::Switch();
  AudioManager::PlaySFX(0);
}

void SoundBtnUI::UpdateInfo(bool isSoundOn) {
  if (Image* img = btnImg.get()) img->sprite = isSoundOn ? soundOnSprite : soundOffSprite;
}

}  // namespace sf::game
