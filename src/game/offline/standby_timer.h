#pragma once
// Keeps the last-run time stamp fresh: writes the current local time to
// "TheLastRunTime" every 10 seconds while the game runs. The first instance
// of a process survives scene loads.

#include <cstdint>

#include "engine/base/datetime.h"
#include "engine/core/scene.h"

namespace sf::game {

class StandbyTimer final : public Component {
 public:
  static constexpr float kInterval = 10.0f;

 private:
  DateTime theLastRunTime{};
  static bool isNoDestroyHandler;

 public:
  std::int32_t testNum = 0;

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void methods(MethodVisitor& m) override;

  void SaveStandbyTimer();
  // Marks the game as started before.
  void Judge();

  const DateTime& TheLastRunTime() const { return theLastRunTime; }
  static void ResetProcessFlagForTests() { isNoDestroyHandler = true; }
};

}  // namespace sf::game
