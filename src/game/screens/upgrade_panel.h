#pragma once
// The screen that is up when the scene loads: a pulsing label, the giant and
// the pen held still; closing it switches on the timing meter.

#include "engine/animation/animator.h"
#include "engine/core/scene.h"

namespace sf::game {

class UpgradePanel final : public Component {
 public:
  Ref<GameObject> spinPanel;
  Ref<GameObject> text;
  Ref<Animator> giantAnim;
  Ref<Animator> penAnim;

  void fields(FieldVisitor& v) override;
  void methods(MethodVisitor& m) override;
  void onFirstFrame() override;
  void onDestroy() override;

  // One pulse of the label.
  void Zoom();
  // Bound to the control that leaves the upgrade screen.
  void ClosePanel();
};

}  // namespace sf::game
