#pragma once
// Developer tool for store screenshots: P freezes the game and saves a
// screenshot into a folder per product and screen size, O resumes. Lives on
// its own scene object and survives scene loads. The keys work only in
// developer mode (AppInfo::developerMode).

#include <string>

#include "engine/base/random.h"
#include "engine/core/scene.h"

namespace sf::game {

class UpdateFrame final : public Component {
 public:
  void onCreate() override;
  void onFrame() override;

  // The names a capture is built from (also used by the tests).
  static std::string SizeText(int width, int height);
  // The data path with every "/Assets" replaced by "/", then the product
  // name, "_Screenshot/" and the size text.
  static std::string FolderFor(const std::string& dataPath, const std::string& productName,
                               const std::string& sizeText);
  // A random identifier in the 36-character hyphenated lowercase form.
  std::string NewGuid();

 private:
  void Capture();

  // Identifiers come from a generator of their own, so that a screenshot
  // never changes the game's random sequence.
  Random guidRandom_{0x53686f7473ULL};
};

}  // namespace sf::game
