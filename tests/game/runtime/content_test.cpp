#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/content.h"
#include "game/runtime/runtime.h"

namespace sf::game {
namespace {

// The pictures and clips a scene names: "sprite" and "...Sprite" fields,
// "clip" fields and the players' clip lists.
void collectNames(const nlohmann::json& j, std::set<std::string>& sprites, std::set<std::string>& clips) {
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      const bool spriteKey = key == "sprite" || (key.size() > 6 && key.ends_with("Sprite"));
      // "@id" values are references to scene objects, not pictures.
      if (spriteKey && value.is_string() && !value.get<std::string>().starts_with("@"))
        sprites.insert(value.get<std::string>());
      if (key == "clip" && value.is_string()) clips.insert(value.get<std::string>());
      if (key.ends_with("clip_list") && value.is_array())
        for (const auto& c : value)
          if (c.is_string()) clips.insert(c.get<std::string>());
      collectNames(value, sprites, clips);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) collectNames(v, sprites, clips);
  }
}

// Every picture and sound the game's scene names is one the game registers
// (or one the renderer draws itself), so nothing shows as a plain quad or
// plays the wrong clip by a slip of a name.
TEST(GameContent, EveryPictureAndClipOfTheMainSceneIsRegistered) {
  registerGameContent();
  std::ifstream in(std::string(SF_SOURCE_DIR) + "/assets/scenes/main.json");
  ASSERT_TRUE(in) << "no main scene";
  nlohmann::json scene = nlohmann::json::parse(in);
  std::set<std::string> sprites, clips;
  collectNames(scene, sprites, clips);
  EXPECT_GE(sprites.size(), 10u) << "the scene's pictures were not found";
  EXPECT_GE(clips.size(), 3u) << "the scene's clips were not found";
  // The renderer's own pictures (engine/frontend/sprites.h).
  const std::set<std::string> renderers = {"white", "shadow", "particle", "bar"};
  for (const std::string& s : sprites) {
    if (!s.empty()) {
      EXPECT_TRUE(pictures().contains(s) || renderers.count(s)) << "picture \"" << s << "\"";
    }
  }
  for (const std::string& c : clips) {
    if (!c.empty()) {
      EXPECT_TRUE(soundClips().contains(c)) << "clip \"" << c << "\"";
    }
  }
}

}  // namespace
}  // namespace sf::game
