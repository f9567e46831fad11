#include "game/offline/standby_timer.h"

#include "engine/base/log.h"
#include "game/common/settings_keys.h"
#include "game/common/survive_loads.h"

namespace sf::game {

bool StandbyTimer::isNoDestroyHandler = true;

void StandbyTimer::fields(FieldVisitor& v) { field(v, "testNum", testNum); }

void StandbyTimer::onCreate() {
  if (isNoDestroyHandler) {
    isNoDestroyHandler = false;
    requestSurviveLoads(gameObject());
  }
}

void StandbyTimer::onFirstFrame() {
  testNum = 1;
  callRepeating("SaveStandbyTimer", 0.0f, kInterval);
}

void StandbyTimer::methods(MethodVisitor& m) {
  m.method("SaveStandbyTimer", [this] { SaveStandbyTimer(); });
  m.method("Judge", [this] { Judge(); });
}

void StandbyTimer::SaveStandbyTimer() {
  theLastRunTime = clock().now();
  // Every ten seconds in play: the stamp and the log line are made in
  // buffers that keep their room, so the save allocates nothing.
  const StampText stamp = formatMdyText(theLastRunTime);
  writeKey(keys::TheLastRunTime, stamp.view());
  testNum = 1;
  Log::info("最新一次程序运行的时间为:", stamp.view());
}

void StandbyTimer::Judge() {
  if (readKey(keys::IsFirstTimeRun) != 1) writeKey(keys::IsFirstTimeRun, 1);
}

}  // namespace sf::game
