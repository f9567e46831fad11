#include "game/run/progress_bar.h"

#include <cmath>

#include "engine/base/float_text.h"
#include "engine/core/transform_tweens.h"
#include "game/economy/character_data.h"
#include "game/run/player_controller.h"

namespace sf::game {

namespace {

// Nearest whole number, an exact half going to the even neighbour, whatever
// rounding mode the process runs in.
float roundHalfEven(float d) {
  const float lower = std::floor(d);
  const float diff = d - lower;
  if (diff < 0.5f) return lower;
  if (diff > 0.5f) return lower + 1.0f;
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

}  // namespace

void ProgressBar::fields(FieldVisitor& v) {
  field(v, "player", player);
  field(v, "firstFlyLength", firstFlyLength);
  field(v, "currentLevelLength", currentLevelLength);
  field(v, "progress", progress);
  field(v, "slider", slider);
  field(v, "fillImage", fillImage);
  field(v, "progressText", progressText);
  field(v, "currentLength", currentLength);
  field(v, "playerController", playerController);
  field(v, "nowBGImg", nowBGImg);
  field(v, "backgroundImg", backgroundImg);
  field(v, "characterData", characterData);
  field(v, "roadLevel", roadLevel);
}

void ProgressBar::methods(MethodVisitor& m) {
  m.method("FirstFlyBar", [this] { FirstFlyBar(); });
}

void ProgressBar::onFirstFrame() {
  player = gameObject().scene().findWithTag("Player");
  if (Slider* s = slider.get()) s->value = 0.0f;
  if (Image* i = fillImage.get()) i->fillAmount = 0.0f;
}

float ProgressBar::LengthAt(float x, float flyLength) {
  const float d = (flyLength + x) * 10.0f;
  return roundHalfEven(d) / 10.0f - 7.9f;
}

void ProgressBar::onAfterUpdate() {
  // Before the first-frame set-up has found the character there is nothing to measure.
  GameObject* p = player.get();
  if (!p || !started()) return;
  const float x = p->position().x;
  // A level length of zero or less is a scene error; the fill then stays empty
  // instead of showing an infinite or undefined fraction.
  progress = currentLevelLength > 0.0f ? (x + firstFlyLength - 7.9f) / currentLevelLength : 0.0f;
  if (Slider* s = slider.get()) s->value = progress;
  if (Image* i = fillImage.get()) i->fillAmount = progress;
  currentLength = LengthAt(x, firstFlyLength);
  if (Text* t = progressText.get()) t->text = floatText(currentLength) + "m";
}

void ProgressBar::onDestroy() { killTweens(transform()); }

void ProgressBar::ChangeSlider(std::int32_t nowLevel, std::int32_t levelLength) {
  if (nowLevel >= 1 && static_cast<std::size_t>(nowLevel) <= backgroundImg.size())
    nowBGImg = backgroundImg[static_cast<std::size_t>(nowLevel - 1)];
  roadLevel = nowLevel;
  currentLevelLength = static_cast<float>(levelLength);
}

void ProgressBar::FirstFlyBar() {
  const float distance = characterData ? characterData->firstFlyDistance : firstFlyLength;
  const float time = playerController ? playerController->firstRiseTime : 0.0f;
  ProgressBar* self = this;
  // The tween targets the bar's own transform, so it ends with the bar.
  tweens()
      .to([self] { return self->firstFlyLength; }, [self](float v) { self->firstFlyLength = v; }, distance, time)
      .setTarget(tweenTarget(transform()));
}

}  // namespace sf::game
