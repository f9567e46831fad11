/*
 * Looks up registered sound clips by name, builds them and reads the WAV bytes directly: header
 * tags, data length, sample peaks and the equality of two builds. It also pins which clip stands
 * in for an unknown name.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "game/feedback/register.h"

namespace sf::game {
namespace {

class GameClips : public ::testing::Test {
 protected:
  void SetUp() override { registerFeedbackClips(); }
  // An unknown name or an entry without a maker gives empty bytes, which then fail the size check
  // ahead of the header reads.
  static SoundBytes clip(const char* name) {
    const SoundClipRegistry::Entry* e = soundClips().find(name);
    return e && e->make ? e->make() : SoundBytes{};
  }
};

TEST_F(GameClips, KnownClipsAreSoundingWavFilesAndAlwaysTheSame) {
  for (const char* name : {"music", "click", "impact", "coin", "whoosh"}) {
    SoundBytes wav = clip(name);
    ASSERT_GT(wav.size(), 44u) << name;
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0) << name;
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0) << name;
    // The top byte is widened to unsigned first, so shifting it by 24 cannot run into the sign bit
    // of an int.
    std::uint32_t dataBytes = wav[40] | (wav[41] << 8) | (wav[42] << 16) | (static_cast<std::uint32_t>(wav[43]) << 24);
    EXPECT_EQ(dataBytes + 44, wav.size()) << name;
    int peak = 0;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)))));
    EXPECT_GT(peak, 3000) << name;
    EXPECT_EQ(wav, clip(name)) << name;
  }
  EXPECT_EQ(clip("bgm"), clip("music"));
  // The music loops: it starts and ends near silence, so the seam does not click.
  SoundBytes m = clip("music");
  auto sample = [&](std::size_t i) {
    return std::abs(static_cast<int>(static_cast<std::int16_t>(m[44 + 2 * i] | (m[45 + 2 * i] << 8))));
  };
  // Samples take two bytes each after the 44-byte header: 50 bytes would give n = 3, with
  // sample(2) at bytes 48 and 49.
  std::size_t n = (m.size() - 44) / 2;
  EXPECT_LT(sample(0), 2000);
  EXPECT_LT(sample(n - 1), 2000);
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
