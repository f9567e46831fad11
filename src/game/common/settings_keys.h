#pragma once
// Every settings-store key the game reads or writes, with the default a read
// gives when the key is absent. Booleans are stored as 1 and 0; a switch is on
// exactly when its stored value is 1.

#include <cstdint>
#include <string>
#include <string_view>

namespace sf::game {

struct IntKey {
  std::string_view name;
  std::int32_t fallback;
};

struct TextKey {
  std::string_view name;
  std::string_view fallback;
};

namespace keys {
// Upgrade levels (1 to 50) and the price of each next level.
inline constexpr IntKey SpringPenLevel{"SpringPenLevel", 1};
inline constexpr IntKey SpringPenMoney{"SpringPenMoney", 100};
inline constexpr IntKey ElasticForceLevel{"ElasticForceLevel", 1};
// The same key as the road triggers read it: absent counts as level 0 there.
inline constexpr IntKey ElasticForceLevelOnRoad{"ElasticForceLevel", 0};
inline constexpr IntKey ElasticForceMoney{"ElasticForceMoney", 150};
inline constexpr IntKey StandbyRewardLevel{"StandbyRewardLevel", 1};
inline constexpr IntKey StandbyRewardMoney{"StandbyRewardMoney", 200};
// The player's money total.
inline constexpr IntKey TotalMoney{"TotalMoney", 0};
// Switches.
inline constexpr IntKey SoundOn{"SoundOn", 1};
inline constexpr IntKey VibratorEnable{"VibratorEnable", 1};
// 1 once the game has been started before.
inline constexpr IntKey IsFirstTimeRun{"IsFirstTimeRun", 0};
// Time stamps; "0" means none written yet. "TheLastRunTime" is written as
// "M/d/yyyy H:m:s", "EndTime" as "yyyy/M/d H:m:s".
inline constexpr TextKey TheLastRunTime{"TheLastRunTime", "0"};
inline constexpr TextKey EndTime{"EndTime", "0"};
// The longest counted distance of a finished run, in tenths of a metre (17945
// is 1794.5 m); 0 while no run has counted any distance.
inline constexpr IntKey BestDistance{"BestDistance", 0};
}  // namespace keys

// Reads and writes through the game's settings store.
std::int32_t readKey(const IntKey& key);
std::string readKey(const TextKey& key);
// The text without a copy, good until the key is next written.
std::string_view viewKey(const TextKey& key);
void writeKey(const IntKey& key, std::int32_t value);
void writeKey(const TextKey& key, std::string_view value);

// A stored value that the game cannot have written (the file was edited by
// hand or damaged) is replaced by `fixed`, the nearest one it can have: one
// warning line names the key, the stored value and `why`, and `fixed` is
// written back so that every later read agrees. Returns `fixed`.
std::int32_t mendKey(const IntKey& key, std::int32_t stored, std::int32_t fixed, std::string_view why);
// True when `key` is stored, but as a text rather than an integer.
bool storedAsText(const IntKey& key);
// mendKey for an integer key stored as a text: the line quotes the text
// (escaped, so it stays one line).
std::int32_t mendTextKey(const IntKey& key, std::int32_t fixed);

}  // namespace sf::game
