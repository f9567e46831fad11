#pragma once
// The on-screen distance bar. After every frame's updates it turns the
// character's X into the run distance `currentLength` (tenths of a metre,
// counted from X = 7.9, with the launch distance added) and the fill of the
// current level.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CharacterData;
class PlayerController;

class ProgressBar final : public Component {
 public:
  Ref<GameObject> player;
  float firstFlyLength = 0.0f;
  float currentLevelLength = 0.0f;
  float progress = 0.0f;
  Ref<Slider> slider;
  Ref<Image> fillImage;
  Ref<Text> progressText;
  float currentLength = 0.0f;
  Ref<PlayerController> playerController;
  std::string nowBGImg;
  std::vector<std::string> backgroundImg;
  Ref<CharacterData> characterData;
  // The road level the bar now counts on (1 until the first ChangeSlider);
  // it counts to `currentLevelLength`.
  std::int32_t roadLevel = 1;

  void fields(FieldVisitor& v) override;
  void methods(MethodVisitor& m) override;
  void onFirstFrame() override;
  void onAfterUpdate() override;
  void onDestroy() override;

  // Moves the bar to level `nowLevel`, which ends at `levelLength` metres.
  void ChangeSlider(std::int32_t nowLevel, std::int32_t levelLength);
  // Counts the launch distance in over the launch rise.
  void FirstFlyBar();

  // The run distance for a character at `x` with `flyLength` metres of launch
  // distance: tenths of a metre, halves to even, offset by -7.9.
  static float LengthAt(float x, float flyLength);
};

}  // namespace sf::game
