/*
 * Passes a key's name and default together to whichever store store() returns at that moment;
 * nothing is cached here, so a store set later serves the next call.
 */
#include "game/common/settings_keys.h"

#include "engine/store/settings_store.h"

namespace sf::game {

std::int32_t readKey(const IntKey& key) { return store().getInt(key.name, key.fallback); }
std::string readKey(const TextKey& key) { return store().getString(key.name, key.fallback); }
std::string_view viewKey(const TextKey& key) { return store().viewString(key.name, key.fallback); }
void writeKey(const IntKey& key, std::int32_t value) { store().setInt(key.name, value); }
void writeKey(const TextKey& key, std::string_view value) { store().setString(key.name, value); }

}  // namespace sf::game
