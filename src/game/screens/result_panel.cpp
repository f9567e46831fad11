/*
 * Copies the bar's distance into the label once, on the first frame, then swells the panel to 1.1
 * and settles it at 1.
 */
#include "game/screens/result_panel.h"

#include "engine/base/float_text.h"
#include "engine/core/transform_tweens.h"
#include "game/run/progress_bar.h"

namespace sf::game {

void ResultPanel::fields(FieldVisitor& v) {
  field(v, "panel", panel);
  field(v, "recordText", recordText);
  field(v, "progress", progress);
}

void ResultPanel::onFirstFrame() {
  Text* label = recordText.get();
  ProgressBar* bar = progress.get();
  if (label && bar) label->text = floatText(bar->currentLength) + "m";

  if (Image* image = panel.get()) {
    // A handle rather than a pointer, since the panel may be destroyed during the 0.3 s before the
    // second tween starts.
    Ref<GameObject> popped = &image->gameObject();
    tweenScale(image->gameObject(), {1.1f, 1.1f, 1.1f}, 0.3f).onComplete([popped] {
      if (GameObject* g = popped.get()) tweenScale(*g, {1, 1, 1}, 0.2f);
    });
  }
}

void ResultPanel::onDestroy() { killTweens(transform()); }

}  // namespace sf::game
