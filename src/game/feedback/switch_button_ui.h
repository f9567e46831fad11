#pragma once
// The settings buttons: each shows an on/off switch with one of two sprites
// and flips the switch when clicked. SoundBtnUI shows the sound switch and
// clicks with a sound; VibratorBtnUI shows the vibration switch, clicks with
// a light tap, and is hidden on iPads and iPods.

#include <string>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class SwitchButtonUI : public Component {
 public:
  Ref<Button> btn;
  Ref<Image> btnImg;

  void onCreate() override;
  void onFirstFrame() override;
  void methods(MethodVisitor& m) override;

  void OnClick();
  // Shows the switch as on or off.
  void UpdateInfo(bool on);

 protected:
  // True where the button does not show at all.
  virtual bool Hidden() const { return false; }
  // Flips the switch, with the click's feedback.
  virtual void Flip() = 0;
  // Calls UpdateInfo at every change of the switch, from now on.
  virtual void Listen() = 0;
  virtual const std::string& OnSprite() const = 0;
  virtual const std::string& OffSprite() const = 0;

 private:
  bool firstload = false;
};

class SoundBtnUI final : public SwitchButtonUI {
 public:
  std::string soundOnSprite;
  std::string soundOffSprite;

  void fields(FieldVisitor& v) override;

 private:
  void Flip() override;
  void Listen() override;
  const std::string& OnSprite() const override { return soundOnSprite; }
  const std::string& OffSprite() const override { return soundOffSprite; }
};

class VibratorBtnUI final : public SwitchButtonUI {
 public:
  std::string vibratorOnSprite;
  std::string vibratorOffSprite;

  void fields(FieldVisitor& v) override;

 private:
  bool Hidden() const override;
  void Flip() override;
  void Listen() override;
  const std::string& OnSprite() const override { return vibratorOnSprite; }
  const std::string& OffSprite() const override { return vibratorOffSprite; }
};

}  // namespace sf::game
