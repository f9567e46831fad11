#pragma once
// The vibration toggle button: shows the switch's state and flips it. Hidden
// on iPads and iPods.

#include <string>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class VibratorBtnUI final : public Component {
 public:
  Ref<Button> btn;
  Ref<Image> btnImg;
  std::string vibratorOnSprite;
  std::string vibratorOffSprite;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void methods(MethodVisitor& m) override;

  void OnClick();
  void UpdateInfo(bool isVibratorEnable);

 private:
  bool firstload = false;
};

}  // namespace sf::game
