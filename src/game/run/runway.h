#pragma once
// Developer check of the random draws: every frame one number from 1 to 10 is
// drawn and its counter grows, so the designer can see how evenly they spread.

#include <cstdint>

#include "engine/core/scene.h"

namespace sf::game {

class Runway final : public Component {
 public:
  RefList<GameObject> runway;
  std::int32_t num1 = 0;
  std::int32_t num2 = 0;
  std::int32_t num3 = 0;
  std::int32_t num4 = 0;
  std::int32_t num5 = 0;
  std::int32_t num6 = 0;
  std::int32_t num7 = 0;
  std::int32_t num8 = 0;
  std::int32_t num9 = 0;
  std::int32_t num10 = 0;

  void fields(FieldVisitor& v) override;
  void onFrame() override;

 private:
  void RandomTest();
};

}  // namespace sf::game
