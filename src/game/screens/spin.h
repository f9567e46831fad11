#pragma once
// The launch timing meter: a pointer swings across a dial until the player
// presses; the band the pointer stops in grades the launch and scales its
// height and distance; two seconds of wind-up later the character is
// launched.

#include <cstdint>
#include <functional>

#include "engine/animation/animator.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class CharacterData;
class PlayerController;
class ProgressBar;

class Spin final : public Component {
 public:
  Ref<GameObject> pointer;
  float duration = 1.0f;
  float minAngle = 0.0f;
  float maxAngle = 0.0f;
  float minPerfectRange = 0.0f;
  float maxPerfectRange = 0.0f;
  float minAmazingRange = 0.0f;
  float maxAmazingRange = 0.0f;
  float minGoodRange = 0.0f;
  float maxGoodRange = 0.0f;
  float minBadRange = 0.0f;
  float maxBadRange = 0.0f;
  float force = 0.0f;
  Ref<GameObject> textPanel;
  Ref<GameObject> man;
  Ref<GameObject> woman;
  Ref<GameObject> pen;
  Ref<Animator> giantAnim;
  Ref<Animator> penAnim;
  Ref<GameObject> flyPlayer;
  Ref<PlayerController> playerController;
  Ref<Camera> cam;
  Ref<GameObject> firstFlyCam;
  Ref<ProgressBar> progressBar;
  Ref<CharacterData> characterData;

  void fields(FieldVisitor& v) override;
  void methods(MethodVisitor& m) override;
  void onFirstFrame() override;
  void onFrame() override;
  void onDestroy() override;

  // One full swing: to the max end, then to the min end.
  void PointerRotate();
  // The zoom of one grade label.
  void Zoom(GameObject& text);
  // Resumes the giant's and the pen's animators and starts the wind-up.
  void Jump();
  Routine WaitForSeconds(float seconds, RoutineAction action);

  // The grading value of a pointer rotation: the z component of the unit
  // quaternion taken with w >= 0, that is sin(angle / 2) for a turn about Z
  // by an angle in (-180, 180].
  static float GradingValue(Quat rotation);

 private:
  void Press();
  void Launch();

  // Set by the graded press: later presses before the launch are ignored.
  bool pressed_ = false;
  // The frame of the set-up: a press in it is the tap that switched the meter on.
  std::uint64_t setupFrame_ = 0;
};

}  // namespace sf::game
