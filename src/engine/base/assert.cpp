/*
 * Failing branch of SF_ASSERT: reports the broken condition, then ends the process.
 */
#include "engine/base/assert.h"

#include <cstdio>
#include <cstdlib>

namespace sf::detail {

void assertFailed(const char* file, int line, const char* condition, const char* why) {
  std::fprintf(stderr, "%s:%d: programmer error: %s (%s)\n", file, line, why, condition);
  // abort() need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace sf::detail
