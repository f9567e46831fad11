/*
 * Compares the bar's level length with the one last seen and, when it differs, pops a label up,
 * holds it and shrinks it away. The first frame stores the length already set, so that one raises
 * no banner. The hold timer runs before the comparison, so a change during a showing restarts it.
 */
#include "game/screens/road_banner.h"

#include "engine/core/time.h"
#include "engine/core/transform_tweens.h"
#include "game/run/progress_bar.h"

namespace sf::game {

int RoadBanner::LevelForLength(float levelLength) {
  struct Row {
    float length;
    int level;
  };
  static constexpr Row kRows[] = {{3000.0f, 2}, {6000.0f, 3}, {12000.0f, 1}, {24000.0f, 2}};
  for (const Row& r : kRows)
    if (levelLength == r.length) return r.level;
  return 0;
}

void RoadBanner::fields(FieldVisitor& v) {
  field(v, "progressBar", progressBar);
  field(v, "nameText", nameText);
  field(v, "roadNames", roadNames);
  field(v, "showTime", showTime);
}

void RoadBanner::onFirstFrame() {
  if (ProgressBar* bar = progressBar.get()) seenLength_ = bar->currentLevelLength;
  transform().setLocalScale({0, 0, 0});
}

void RoadBanner::onFrame() {
  if (shownFor_ >= 0.0f) {
    shownFor_ += time().deltaTime;
    if (shownFor_ >= showTime) {
      shownFor_ = -1.0f;
      tweenScale(transform(), {0, 0, 0}, 0.25f);
    }
  }
  ProgressBar* bar = progressBar.get();
  if (!bar || bar->currentLevelLength == seenLength_) return;
  seenLength_ = bar->currentLevelLength;
  const int level = LevelForLength(seenLength_);
  // With two names, 6000 gives level 3 and shows nothing, but the length already counts as seen.
  if (level < 1 || static_cast<std::size_t>(level) > roadNames.size()) return;
  if (Text* t = nameText.get()) t->text = roadNames[static_cast<std::size_t>(level - 1)];
  // An earlier shrink may still be running and would fight the pop-in over the scale.
  killTweens(transform());
  GameObject* me = &transform();
  transform().setLocalScale({0, 0, 0});
  tweenScale(*me, {1.15f, 1.15f, 1.15f}, 0.25f).onComplete([me] { tweenScale(*me, {1, 1, 1}, 0.1f); });
  shownFor_ = 0.0f;
}

void RoadBanner::onDestroy() { killTweens(transform()); }

}  // namespace sf::game
