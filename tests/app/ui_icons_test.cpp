// The interface's icons as the game finds them: every picture the game
// registers as a file is there in the executable's content folders (the
// build renders assets/ui/*.svg with rsvg-convert), reads as a picture of
// the size the build asks, and is a mark on a clear ground; and each icon
// file comes from a drawing in assets/ui/.

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/frontend/sprites.h"
#include "game/runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

class UiIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    sf::pictures().clear();
    sf::setContentFolder(std::string(SF_SOURCE_DIR) + "/assets");
    sf::addContentFolder(SF_BUILT_CONTENT_DIR);
    sf::game::registerGameContent();
  }
  void TearDown() override {
    sf::pictures().clear();
    sf::soundClips().clear();
    sf::setContentFolder("");
  }
};

TEST_F(UiIcons, EveryIconFileIsBuiltAndIsAMarkOnAClearGround) {
  std::set<std::string> files;
  for (const std::string& name : sf::pictures().names()) {
    const auto* e = sf::pictures().find(name);
    ASSERT_NE(e, nullptr);
    if (e->file.empty()) continue;
    files.insert(e->file);
    std::string error;
    auto p = sf::frontend::loadPicture(name, &error);
    ASSERT_TRUE(p.has_value()) << name << ": " << error;
    EXPECT_EQ(p->width, 128) << name;
    EXPECT_EQ(p->height, 128) << name;
    int opaque = 0, clear = 0;
    for (std::size_t i = 3; i < p->rgba.size(); i += 4) {
      opaque += p->rgba[i] > 200;
      clear += p->rgba[i] == 0;
    }
    const double area = p->width * p->height;
    EXPECT_GT(opaque / area, 0.1) << name << ": hardly a mark";
    EXPECT_GT(clear / area, 0.1) << name << ": no clear ground round the mark";
    // The corners are clear: the icon sits on whatever is behind it.
    EXPECT_EQ(p->rgba[3], 0) << name;
    // Drawn in assets/ui/ with the same name.
    const fs::path drawing = fs::path(SF_SOURCE_DIR) / "assets" / fs::path(e->file).replace_extension(".svg");
    EXPECT_TRUE(fs::exists(drawing)) << name << ": no drawing " << drawing;
  }
  // The shop's, the switches' and the screens' icons are among them.
  for (const char* f :
       {"ui/coin.png", "ui/spring.png", "ui/elastic.png", "ui/clock.png", "ui/sound_on.png", "ui/sound_off.png",
        "ui/vibration_on.png", "ui/vibration_off.png", "ui/star.png", "ui/arrow.png"})
    EXPECT_TRUE(files.count(f)) << f << " is not registered";
}

// Without the build's content folder the icons are missing, each with an
// error that names its file and the folders looked in.
TEST_F(UiIcons, AMissingIconFileIsAClearError) {
  sf::setContentFolder(std::string(SF_SOURCE_DIR) + "/assets");
  std::string error;
  EXPECT_FALSE(sf::frontend::loadPicture("coin", &error).has_value());
  EXPECT_NE(error.find("\"coin\""), std::string::npos) << error;
  EXPECT_NE(error.find("ui/coin.png"), std::string::npos) << error;
  EXPECT_NE(error.find(std::string(SF_SOURCE_DIR) + "/assets"), std::string::npos) << error;
}

}  // namespace
