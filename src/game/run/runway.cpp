/*
 * Tallies one random draw per frame in one of ten counters, which are also exposed as fields.
 */
#include "game/run/runway.h"

#include <limits>

#include "engine/base/random.h"

namespace sf::game {

void Runway::fields(FieldVisitor& v) {
  field(v, "runway", runway);
  field(v, "num1", num1);
  field(v, "num2", num2);
  field(v, "num3", num3);
  field(v, "num4", num4);
  field(v, "num5", num5);
  field(v, "num6", num6);
  field(v, "num7", num7);
  field(v, "num8", num8);
  field(v, "num9", num9);
  field(v, "num10", num10);
}

void Runway::onFrame() { RandomTest(); }

void Runway::RandomTest() {
  std::int32_t* counters[10] = {&num1, &num2, &num3, &num4, &num5, &num6, &num7, &num8, &num9, &num10};
  // The upper bound is exclusive, so r is 1 to 10 and r - 1 stays inside the array: a draw of 10
  // raises num10.
  const int r = random().range(1, 11);
  std::int32_t& n = *counters[r - 1];
  // A counter stops at the 32-bit limit instead of wrapping.
  if (n < std::numeric_limits<std::int32_t>::max()) ++n;
}

}  // namespace sf::game
