#include <cstdlib>
#include <cstring>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/core/audio.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/frontend/clips.h"
#include "engine/frontend/mixer_output.h"
#include "engine/store/settings_store.h"

namespace sf::frontend {
namespace {

TEST(SynthesizeClip, KnownClipsAreSoundingWavFilesAndAlwaysTheSame) {
  for (const char* name : {"music", "click", "impact", "coin", "whoosh"}) {
    std::vector<std::uint8_t> wav = synthesizeClip(name);
    ASSERT_GT(wav.size(), 44u) << name;
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0) << name;
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0) << name;
    std::uint32_t dataBytes = wav[40] | (wav[41] << 8) | (wav[42] << 16) | (static_cast<std::uint32_t>(wav[43]) << 24);
    EXPECT_EQ(dataBytes + 44, wav.size()) << name;
    int peak = 0;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)))));
    EXPECT_GT(peak, 3000) << name;
    EXPECT_EQ(wav, synthesizeClip(name)) << name;
  }
  EXPECT_EQ(synthesizeClip("bgm"), synthesizeClip("music"));
  EXPECT_TRUE(synthesizeClip("no such clip").empty());
  // The music loops: it starts and ends near silence, so the seam does not click.
  std::vector<std::uint8_t> m = synthesizeClip("music");
  auto sample = [&](std::size_t i) { return std::abs(static_cast<int>(static_cast<std::int16_t>(m[44 + 2 * i] | (m[45 + 2 * i] << 8)))); };
  std::size_t n = (m.size() - 44) / 2;
  EXPECT_LT(sample(0), 2000);
  EXPECT_LT(sample(n - 1), 2000);
}

class MixerOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << SDL_GetError();
    std::string error;
    if (!mixer_.open(&error)) GTEST_SKIP() << error;
    setAudioOutput(&mixer_);
    registerCoreComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    engine_->scene().loadText(R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "bgm", "loop": true}}]},
      {"name": "Sfx", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]}]})", "audio.json");
  }
  void TearDown() override {
    engine_.reset();
    setAudioOutput(nullptr);
    mixer_.close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setStore(nullptr);
  }
  AudioSource& source(const char* name) { return *engine_->scene().find(name)->getComponent<AudioSource>(); }
  // Volumes of the channels now sounding, in channel order.
  std::vector<int> volumes() {
    std::vector<int> v;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
    return v;
  }

  MixerOutput mixer_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(MixerOutputTest, MusicPlaysOnCreationAndOneShotsOverlap) {
  EXPECT_EQ(mixer_.playingChannels(), 1);
  source("Sfx").playOneShot("coin");
  source("Sfx").playOneShot("coin");
  EXPECT_EQ(mixer_.playingChannels(), 3);
  // Playing the music again restarts it on one channel, not two.
  source("Music").play();
  EXPECT_EQ(mixer_.playingChannels(), 3);
}

TEST_F(MixerOutputTest, VolumeFollowsTheSourceIncludingSoundingOneShots) {
  source("Sfx").playOneShot("whoosh", 0.5f);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME, MIX_MAX_VOLUME / 2}));
  source("Sfx").setVolume(0);
  source("Music").setVolume(0.25f);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME / 4, 0}));
}

TEST_F(MixerOutputTest, StoppedOrDestroyedSourcesFallSilent) {
  source("Sfx").playOneShot("whoosh");
  source("Music").stop();
  EXPECT_EQ(mixer_.playingChannels(), 1);
  engine_->scene().destroy(*engine_->scene().find("Sfx"));
  engine_->runFrame(1.0f / 60.0f);
  EXPECT_EQ(mixer_.playingChannels(), 0);
}

}  // namespace
}  // namespace sf::frontend
