/*
 * Swings a pointer, grades the angle at which a press stops it, and plays a timed wind-up that
 * ends in the launch. The first frame starts the repeating swing and freezes two animators; the
 * press reads the rotation and calls Jump, which resumes them and queues four delayed steps. The
 * grade scales the height and distance in CharacterData at the press, so the factors are in place
 * when Launch calls FirstFly two seconds later. Launch then swaps cameras, brings up the bar and
 * switches this object off.
 */
#include "game/screens/spin.h"

#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/transform_tweens.h"
#include "game/common/settings_keys.h"
#include "game/economy/character_data.h"
#include "game/run/player_controller.h"
#include "game/run/progress_bar.h"

namespace sf::game {

void Spin::fields(FieldVisitor& v) {
  field(v, "pointer", pointer);
  field(v, "duration", duration);
  field(v, "minAngle", minAngle);
  field(v, "maxAngle", maxAngle);
  field(v, "minPerfectRange", minPerfectRange);
  field(v, "maxPerfectRange", maxPerfectRange);
  field(v, "minAmazingRange", minAmazingRange);
  field(v, "maxAmazingRange", maxAmazingRange);
  field(v, "minGoodRange", minGoodRange);
  field(v, "maxGoodRange", maxGoodRange);
  field(v, "minBadRange", minBadRange);
  field(v, "maxBadRange", maxBadRange);
  field(v, "force", force);
  field(v, "textPanel", textPanel);
  field(v, "man", man);
  field(v, "woman", woman);
  field(v, "pen", pen);
  field(v, "giantAnim", giantAnim);
  field(v, "firstFlyCam", firstFlyCam);
  field(v, "progressBar", progressBar);
  field(v, "characterData", characterData);
}

void Spin::methods(MethodVisitor& m) {
  m.method("PointerRotate", [this] { PointerRotate(); });
}

void Spin::onFirstFrame() {
  setupFrame_ = time().frameCount;
  // A swing goes out and back, each way taking `duration`, so the period is twice that: with 1 s,
  // the next swing starts at 2 s, as the return ends.
  callRepeating("PointerRotate", 0.0f, 2.0f * duration);
  // The player, its controller, the pen's animator and the camera are not in fields(); they are
  // looked up here, and later uses check them for null.
  flyPlayer = gameObject().scene().findWithTag("Player");
  playerController = flyPlayer ? flyPlayer->getComponent<PlayerController>() : nullptr;
  penAnim = pen ? pen->getComponent<Animator>() : nullptr;
  cam = Camera::main();
  if (auto* a = giantAnim.get()) a->speed = 0.0f;
  if (auto* a = penAnim.get()) a->speed = 0.0f;
}

void Spin::onFrame() {
  // The tap that switched the meter on (the upgrade panel's close control)
  // is not a press on the meter.
  if (time().frameCount == setupFrame_) return;
  if (input().pointerDown()) Press();
}

void Spin::onDestroy() { killTweens(transform()); }

void Spin::PointerRotate() {
  GameObject* p = pointer.get();
  if (!p) return;
  // The return leg starts `duration` seconds later, when the pointer may be gone, so the callback
  // holds a Ref and checks it instead of keeping the raw pointer.
  Ref<GameObject> ref = p;
  const float back = minAngle;
  const float d = duration;
  tweenRotate(*p, {0, 0, maxAngle}, d).setEasing(Ease::Linear).onComplete([ref, back, d] {
    if (GameObject* g = ref.get()) tweenRotate(*g, {0, 0, back}, d).setEasing(Ease::Linear);
  });
}

void Spin::Zoom(GameObject& text) {
  Ref<GameObject> ref = &text;
  tweenScale(text, {1.1f, 1.1f, 1.0f}, 0.3f).onComplete([ref] {
    if (GameObject* g = ref.get()) tweenScale(*g, {0.9f, 0.9f, 1.0f}, 0.1f);
  });
}

float Spin::GradingValue(Quat rotation) {
  // q and -q are the same rotation; the tweens write either, so take the one
  // with w >= 0 to grade where the pointer stands, not how it got there.
  Quat q = rotation.normalized();
  return q.w < 0.0f ? -q.z : q.z;
}

void Spin::Press() {
  if (pressed_) return;
  pressed_ = true;

  // Both must stop before the rotation is read: the repeating call would begin another swing
  // during the wind-up, and the running tween would keep turning the pointer.
  cancelCall("PointerRotate");
  GameObject* p = pointer.get();
  if (p) killTweens(*p, false);
  if (GameObject* panel = textPanel.get()) panel->setActive(true);
  const float value = p ? GradingValue(p->rotation()) : 0.0f;
  Jump();
  CharacterData* data = characterData.get();
  if (data) data->GALevelStart();
  const std::int32_t level = data ? data->springPenLevel : readKey(keys::SpringPenLevel);

  // Bounds are exclusive and in GradingValue's unit, not degrees: a pointer at 60 degrees gives
  // 0.5, at -60 degrees -0.5. Bands are tried from perfect to bad and the first match wins, so a
  // wider band may enclose a narrower one. A value in none of them zooms no label and changes no
  // factor.
  auto inside = [value](float lo, float hi) { return lo < value && value < hi; };
  // The index is the label's place among the panel's children: perfect, amazing, good, bad.
  // Reordering them in the scene would zoom the wrong label.
  auto zoomLabel = [this](std::size_t index) {
    GameObject* panel = textPanel.get();
    if (GameObject* label = panel ? panel->child(index) : nullptr) Zoom(*label);
  };
  // Below level 17 a worse grade raises the height, from 17 on it lowers it, and the distance
  // shrinks either way: a good press gives height x1.2 at level 16 but x0.8 at 17, with distance
  // x0.75 in both.
  const bool low = level < 17;
  if (inside(minPerfectRange, maxPerfectRange)) {
    zoomLabel(0);
  } else if (inside(minAmazingRange, maxAmazingRange)) {
    Log::info("AMAZING!", floatText(value));
    if (data) data->firstFlyHeight *= low ? 1.1f : 0.9f;
    zoomLabel(1);
    if (data) data->firstFlyDistance *= 0.85f;
  } else if (inside(minGoodRange, maxGoodRange)) {
    zoomLabel(2);
    if (data) data->firstFlyHeight *= low ? 1.2f : 0.8f;
    if (data) data->firstFlyDistance *= 0.75f;
  } else if (inside(minBadRange, maxBadRange)) {
    zoomLabel(3);
    if (data) data->firstFlyHeight *= low ? 1.4f : 0.6f;
    if (data) data->firstFlyDistance *= 0.65f;
  }
}

void Spin::Jump() {
  if (auto* a = giantAnim.get()) a->speed = 1.0f;
  if (auto* a = penAnim.get()) a->speed = 1.0f;

  // Each step waits from now, not from the one before.
  startRoutine(WaitForSeconds(1.3f, [this] {
    if (GameObject* g = pen.get()) tweenLocalMove(*g, {-0.07f, 0.44f, 0.1784f}, 0.6f).setEasing(Ease::OutExpo);
    if (Camera* c = cam.get()) tweenRotate(c->gameObject(), {8.8f, 0, 0}, 0.5f).setEasing(Ease::OutExpo);
    for (const Ref<GameObject>* figure : {&man, &woman})
      if (GameObject* g = figure->get())
        if (auto* a = g->getComponent<Animator>()) a->setBool("isJump", true);
  }));
  startRoutine(WaitForSeconds(1.6f, [this] {
    if (GameObject* g = pen.get()) tweenLocalMove(*g, {0.05f, 0.75f, 0.1786f}, 0.5f).setEasing(Ease::Linear);
  }));
  startRoutine(WaitForSeconds(1.7f, [this] {
    if (GameObject* g = man.get()) tweenLocalMove(*g, {1.307f, 1.96f, 0.141f}, 0.5f).setEasing(Ease::Linear);
    if (GameObject* g = woman.get()) tweenLocalMove(*g, {1.494f, 2.009f, 0.708f}, 0.5f).setEasing(Ease::Linear);
  }));
  startRoutine(WaitForSeconds(2.0f, [this] { Launch(); }));
}

void Spin::Launch() {
  if (PlayerController* pc = playerController.get()) pc->FirstFly();
  if (Camera* c = cam.get()) c->gameObject().setActive(false);
  if (GameObject* f = firstFlyCam.get()) f->setActive(true);
  if (GameObject* player = flyPlayer.get()) {
    // The object switched on sits two levels down, the first child of the player's first child, so
    // child order matters here too.
    GameObject* first = player->child(0);
    if (GameObject* inner = first ? first->child(0) : nullptr) inner->setActive(true);
  }
  if (GameObject* panel = textPanel.get()) panel->setActive(false);
  if (ProgressBar* bar = progressBar.get()) {
    bar->gameObject().setActive(true);
    bar->FirstFlyBar();
  }
  gameObject().setActive(false);
}

// The action is taken by value so that the coroutine keeps its own copy across the wait; a
// reference would dangle once the caller's temporary is gone.
Routine Spin::WaitForSeconds(float seconds, RoutineAction action) {
  co_await Wait{seconds};
  if (action) action();
}

}  // namespace sf::game
