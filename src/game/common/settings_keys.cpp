/*
 * Reads and writes the current store through key constants that carry their own defaults, and
 * mends bad values by logging them, then writing the replacement.
 */
#include "game/common/settings_keys.h"

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/store/settings_store.h"

namespace sf::game {

std::int32_t readKey(const IntKey& key) { return store().getInt(key.name, key.fallback); }
std::string readKey(const TextKey& key) { return store().getString(key.name, key.fallback); }
std::string_view viewKey(const TextKey& key) { return store().viewString(key.name, key.fallback); }
void writeKey(const IntKey& key, std::int32_t value) { store().setInt(key.name, value); }
void writeKey(const TextKey& key, std::string_view value) { store().setString(key.name, value); }

std::int32_t mendKey(const IntKey& key, std::int32_t stored, std::int32_t fixed, std::string_view why) {
  Log::warning(fmt::format("settings: stored {} {} {}; using {}", key.name, stored, why, fixed));
  writeKey(key, fixed);
  return fixed;
}

std::int32_t mendTextKey(const IntKey& key, std::int32_t fixed) {
  Log::warning(fmt::format("settings: stored {} {:?} is a text, not a whole number; using {}", key.name,
                           store().viewString(key.name), fixed));
  // Must follow the warning, since this write ends the view of the old text; it also makes the key
  // an integer, so storedAsText then gives false.
  writeKey(key, fixed);
  return fixed;
}

// A stored 0 fails the second read and a stored 1 the first; hasKey rules out an absent key, which
// would pass both.
bool storedAsText(const IntKey& key) {
  // An integer key read as a text gives the fallback, a text key never does.
  return store().hasKey(key.name) && store().getInt(key.name, 0) == 0 && store().getInt(key.name, 1) == 1;
}

}  // namespace sf::game
