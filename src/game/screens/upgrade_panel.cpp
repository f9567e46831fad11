/*
 * Shrinks a label in a repeating pulse while two animators stand at speed zero, until ClosePanel
 * ends the pulse and swaps this object for the one in spinPanel.
 */
#include "game/screens/upgrade_panel.h"

#include "engine/core/transform_tweens.h"

namespace sf::game {

void UpgradePanel::fields(FieldVisitor& v) {
  field(v, "spinPanel", spinPanel);
  field(v, "text", text);
  field(v, "giantAnim", giantAnim);
  field(v, "penAnim", penAnim);
}

void UpgradePanel::methods(MethodVisitor& m) {
  m.method("Zoom", [this] { Zoom(); });
  m.method("ClosePanel", [this] { ClosePanel(); });
}

void UpgradePanel::onFirstFrame() {
  callRepeating("Zoom", 0.0f, 1.0f);
  if (Animator* a = giantAnim.get()) a->speed = 0.0f;
  if (Animator* a = penAnim.get()) a->speed = 0.0f;
}

void UpgradePanel::onDestroy() { killTweens(transform()); }

void UpgradePanel::Zoom() {
  GameObject* label = text.get();
  if (!label) return;
  Ref<GameObject> ref = label;
  // Two half-second tweens, to 0.9 and then 0.8, fill the one-second repeat. The second starts
  // later, so it looks the label up again through the Ref.
  tweenScale(*label, {0.9f, 0.9f, 0.9f}, 0.5f).onComplete([ref] {
    if (GameObject* g = ref.get()) tweenScale(*g, {0.8f, 0.8f, 0.8f}, 0.5f);
  });
}

void UpgradePanel::ClosePanel() {
  cancelCall("Zoom");
  if (GameObject* meter = spinPanel.get()) meter->setActive(true);
  gameObject().setActive(false);
}

}  // namespace sf::game
