#pragma once
// The best distance to beat: the longest counted distance of a finished run,
// kept in the settings store ("BestDistance", tenths of a metre). During a
// run it stands on the course as a marker, where the counted distance reaches
// the best, and on the distance bar as a tick at its share of the level; the
// bar also says which road level it counts on and the distance it counts to.
// When the result panel opens, a run longer than the best becomes the new
// best and the panel says "NEW BEST!"; otherwise the panel shows the best.

#include <cstdint>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class ProgressBar;

class BestDistance final : public Component {
 public:
  Ref<ProgressBar> progressBar;  // the run distance, the launch distance and the level
  Ref<GameObject> marker;        // on the course; only X is moved; off while there is no best
  Ref<GameObject> tick;          // on the bar, with a UiRect whose anchor X is moved; scale 0 while off it
  Ref<Image> tickImage;          // takes `passedColor` once the run has gone past the best
  Color passedColor{1, 1, 1, 1};
  Ref<Text> roadText;           // "ROAD 2": the road level the bar counts on
  Ref<Text> goalText;           // "3000m": where that level ends
  Ref<GameObject> resultPanel;  // opened at the end of the run
  Ref<GameObject> newBest;      // on the panel: shown when the run beat the best
  Ref<Text> bestText;           // on the panel: "BEST 1794.5m" when it did not

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onAfterUpdate() override;

  // The best in tenths of a metre as read at load; 0 for none.
  std::int32_t Best() const { return best_; }
  // True once the result panel has shown that the run beat the best.
  bool Beaten() const { return beaten_; }
  // A counted distance in whole tenths of a metre, nearest, saturated to
  // 0 .. INT32_MAX (a negative distance or NaN counts as 0).
  static std::int32_t TenthsOf(float length);

 private:
  void ShowLevel(const ProgressBar& bar);
  void Judge(const ProgressBar& bar);

  std::int32_t best_ = 0;
  Color tickColor_{1, 1, 1, 1};
  std::int32_t shownLevel_ = 0;
  float shownLength_ = 0.0f;
  bool judged_ = false;
  bool beaten_ = false;
};

}  // namespace sf::game
