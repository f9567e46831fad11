#pragma once
// The end-of-run panel: shows the run distance and pops in when it opens.

#include "engine/core/scene.h"
#include "engine/core/ui.h"

namespace sf::game {

class ProgressBar;

class ResultPanel final : public Component {
 public:
  Ref<Image> panel;
  Ref<Text> recordText;
  Ref<ProgressBar> progress;

  void fields(FieldVisitor& v) override;
  void onFirstFrame() override;
  void onDestroy() override;
};

}  // namespace sf::game
