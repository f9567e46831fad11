/*
 * These tests load a small scene with two audio sources and check what reaches the real mixer
 * output, run on SDL's dummy audio driver. The fixture connects process-wide state (audio output,
 * clip table, settings store) to its own members before the scene loads and disconnects it in
 * TearDown. Each test then acts on the sources and judges the result by the number of playing
 * channels or by the peak of rendered samples. Rendering also moves the mix forward, so tests
 * render a few frames to let a fade finish before they check.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/core/audio.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/frontend/mixer_output.h"
#include "engine/store/settings_store.h"

namespace sf::frontend {
namespace {

// A short tone as a WAV file: `seconds` of a sine at `hz`.
SoundBytes tone(double hz, double seconds) {
  constexpr int kRate = 22050;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * kRate));
  // The amplitude of 12000 stays well inside the 16-bit range and sets the level that the volume
  // test's threshold relies on.
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(12000.0 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / kRate));
  return encodeWav(kRate, pcm);
}

class MixerOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when the audio subsystem starts, so it has to be set first; the 1
    // replaces a value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A skip here leaves SetUp at once, yet TearDown still runs, so it must cope with an engine
    // and store that were never created.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << SDL_GetError();
    std::string error;
    if (!mixer_.open(&error)) GTEST_SKIP() << error;
    setAudioOutput(&mixer_);
    // The clips of these tests: a looping theme and two short effects; an
    // unknown name plays the theme on a looping source and the ping otherwise.
    soundClips().add("theme", [] { return tone(220, 2.0); });
    soundClips().alias("loop", "theme");
    soundClips().add("ping", [] { return tone(1760, 0.3); });
    soundClips().add("swish", [] { return tone(440, 0.5); });
    soundClips().setFallbacks("theme", "ping");
    registerCoreComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    // Music starts while the scene loads, so the output and clips must already be in place; Sfx
    // stays quiet until a test plays it.
    engine_->scene().loadText(R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "loop", "loop": true}}]},
      {"name": "Sfx", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]}]})",
                              "audio.json");
  }
  void TearDown() override {
    // The engine goes while its output and store are still set, and the output is unset before the
    // mixer closes.
    engine_.reset();
    setAudioOutput(nullptr);
    mixer_.close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setStore(nullptr);
    soundClips().clear();
    soundClips().setFallbacks("", "");
  }
  AudioSource& source(const char* name) { return *engine_->scene().find(name)->getComponent<AudioSource>(); }
  // The loudest sample of the next `frames` frames the device would play.
  int loudest(std::size_t frames) {
    // Two interleaved samples per frame: 441 frames need 882 values.
    std::vector<std::int16_t> pcm(2 * frames);
    mixer_.renderForTest(pcm.data(), frames);
    int peak = 0;
    for (std::int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
  }

  MixerOutput mixer_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(MixerOutputTest, MusicPlaysOnCreationAndOneShotsOverlap) {
  EXPECT_EQ(mixer_.playingChannels(), 1);
  source("Sfx").playOneShot("ping");
  source("Sfx").playOneShot("ping");
  EXPECT_EQ(mixer_.playingChannels(), 3);
  // Playing the music again restarts it on one voice, not two (the old one
  // glides out in a few milliseconds).
  source("Music").play();
  loudest(441);
  EXPECT_EQ(mixer_.playingChannels(), 3);
}

TEST_F(MixerOutputTest, VolumeFollowsTheSourceIncludingSoundingOneShots) {
  source("Music").stop();
  loudest(4410);  // the music's stop glides out
  source("Sfx").playOneShot("swish", 0.5f);
  // "swish" peaks at 12000, so half volume gives about 6000, comfortably above 4000.
  const int half = loudest(2205);
  EXPECT_GT(half, 4000);
  source("Sfx").setVolume(0);
  loudest(441);  // the glide to silence
  // The renders total 2205 + 441 + 2205 = 4851 frames, less than the clip's half second at any
  // rate above 9702 Hz, so silence here comes from the volume and not from the clip ending.
  EXPECT_EQ(loudest(2205), 0) << "a muted source's one-shot still sounding is silent";
}

TEST_F(MixerOutputTest, StoppedOrDestroyedSourcesFallSilent) {
  source("Sfx").playOneShot("swish");
  source("Music").stop();
  loudest(441);
  EXPECT_EQ(mixer_.playingChannels(), 1);
  engine_->scene().destroy(*engine_->scene().find("Sfx"));
  engine_->runFrame(1.0f / 60.0f);
  EXPECT_EQ(mixer_.playingChannels(), 0);
}

TEST_F(MixerOutputTest, UnknownClipsPlayTheFallbacksAndNoFallbackPlaysNothing) {
  source("Sfx").playOneShot("no such clip");
  EXPECT_EQ(mixer_.playingChannels(), 2);
  soundClips().setFallbacks("", "");
  source("Sfx").playOneShot("another unknown clip");
  EXPECT_EQ(mixer_.playingChannels(), 2);
}

TEST_F(MixerOutputTest, ClipsFromFilesPlayAndAnUnreadableFileIsSaidOnceAndSilent) {
  const std::filesystem::path dir = std::filesystem::path(SF_BINARY_DIR) / "audio_test_files";
  std::filesystem::create_directories(dir);
  {
    SoundBytes wav = tone(880, 0.4);
    std::ofstream(dir / "beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::ofstream(dir / "broken.wav", std::ios::binary) << "not a sound";
  }
  setContentFolder(dir.string());
  soundClips().addFile("beep", "beep.wav");
  soundClips().addFile("broken", "broken.wav");
  std::vector<std::string> warnings;
  auto token = Log::subscribe([&](LogKind k, const std::string& m) {
    if (k == LogKind::Warning) warnings.push_back(m);
  });
  source("Sfx").playOneShot("beep");
  EXPECT_EQ(mixer_.playingChannels(), 2);
  source("Sfx").playOneShot("broken");
  source("Sfx").playOneShot("broken");
  EXPECT_EQ(mixer_.playingChannels(), 2);
  // The callback holds a reference to the local `warnings`, so it is removed before the ASSERT
  // below, which may return early.
  Log::unsubscribe(token);
  setContentFolder("");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"broken\""), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace sf::frontend
