#pragma once
// The road's name across the screen when the road changes: the distance
// bar's level length moves on at each change (3000, 6000, 12000, 24000 m),
// and the banner pops in with the name of the new road, stays a moment and
// shrinks away. It only watches; the change itself is the run's.

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class ProgressBar;

class RoadBanner final : public Component {
 public:
  Ref<ProgressBar> progressBar;        // whose level length tells the change
  Ref<Text> nameText;                  // shows the new road's name
  std::vector<std::string> roadNames;  // one per road level, level 1 first
  float showTime = 2.0f;               // seconds the banner stays up

  // The road level that starts where a level of `levelLength` metres ends
  // (the level lengths a road change sets): 2, 3, 1, 2; 0 for any other.
  static int LevelForLength(float levelLength);

  void fields(FieldVisitor& v) override;
  void onFirstFrame() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  float seenLength_ = 0.0f;
  float shownFor_ = -1.0f;  // seconds since the banner popped in; -1: hidden
};

}  // namespace sf::game
