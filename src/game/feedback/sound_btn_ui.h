#pragma once
// The sound button: shows the sound switch and flips it, with a click sound.

#include <string>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class SoundBtnUI final : public Component {
 public:
  Ref<Button> btn;
  Ref<Image> btnImg;
  std::string soundOnSprite;
  std::string soundOffSprite;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void methods(MethodVisitor& m) override;

  void OnClick();
  void UpdateInfo(bool isSoundOn);

 private:
  bool firstload = false;
};

}  // namespace sf::game
