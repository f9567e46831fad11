#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/wav.h"
#include "engine/core/content.h"
#include "game/feedback/register.h"

namespace sf::game {
namespace {

class GameClips : public ::testing::Test {
 protected:
  void SetUp() override {
    soundClips().clear();
    registerFeedbackClips();
  }
  void TearDown() override { soundClips().clear(); }
};

// Each clip is its file under assets/sounds/, which the mixer's reader takes.
TEST_F(GameClips, EveryClipIsItsFileAndTheMixerReadsIt) {
  for (std::string_view name : kSoundFiles) {
    const SoundClipRegistry::Entry* e = soundClips().find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->file, "sounds/" + std::string(name) + ".wav");
    const std::filesystem::path path = std::filesystem::path(SF_SOURCE_DIR) / "assets" / e->file;
    std::ifstream in(path, std::ios::binary);
    SoundBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PcmClip clip;
    std::string error;
    EXPECT_TRUE(decodeWav(bytes, clip, &error)) << path << ": " << error;
    EXPECT_EQ(clip.rate, 44100) << path;
  }
  EXPECT_EQ(soundClips().find("bgm"), soundClips().find("music"));
}

// A misspelt clip still sounds: the music on a looping source, the click on
// any other.
TEST_F(GameClips, UnknownNamesPlayTheMusicWhenLoopingAndTheClickOtherwise) {
  ASSERT_NE(soundClips().resolve("no such clip", true), nullptr);
  EXPECT_EQ(soundClips().resolve("no such clip", true)->name, "music");
  EXPECT_EQ(soundClips().resolve("no such clip", false)->name, "click");
  // A known name wins over the looping flag, so this does not fall back to the click.
  EXPECT_EQ(soundClips().resolve("bgm", false)->name, "music");
}

}  // namespace
}  // namespace sf::game
