#pragma once
// SF_ASSERT(condition, "why"): checks a programmer error — a broken promise
// between two parts of the code (a null the caller must not pass, a call in
// the wrong state) — never bad data from a file, the store or the player,
// which is logged and survived instead. On in Debug and RelWithDebInfo builds
// (SF_ASSERTS, set by CMake), where a failed check prints the file, line,
// condition and reason on standard error and aborts; in Release builds the
// condition is not evaluated.

namespace sf::detail {

[[noreturn]] void assertFailed(const char* file, int line, const char* condition, const char* why);

}  // namespace sf::detail

#if SF_ASSERTS
#define SF_ASSERT(condition, why) \
  ((condition) ? static_cast<void>(0) : ::sf::detail::assertFailed(__FILE__, __LINE__, #condition, why))
#else
#define SF_ASSERT(condition, why) static_cast<void>(sizeof(!(condition)))
#endif
