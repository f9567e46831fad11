#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/recorder.h"
#include "engine/audio/wav.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"
#include "engine/store/settings_store.h"

namespace sf {
namespace {

constexpr int kRate = SoftMixer::kRate;

// `seconds` of a sine at `amplitude` of full scale, faded in and out over 2 ms.
SoundBytes tone(double hz, double seconds, double amplitude) {
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * kRate));
  const double fade = 0.002 * kRate;
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    const double edge = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(pcm.size() - 1 - i) / fade});
    pcm[i] = static_cast<std::int16_t>(
        std::lround(32767.0 * amplitude * edge * std::sin(6.283185307179586 * hz * static_cast<double>(i) / kRate)));
  }
  return encodeWav(kRate, pcm);
}

class SoftMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundClips().add("theme", [] { return tone(220, 1.0, 0.5); });
    soundClips().add("hit", [] { return tone(880, 0.2, 0.9); });
    soundClips().add("tick", [] { return tone(3000, 0.05, 0.3); });
    soundClips().setFallbacks("theme", "tick");
    registerCoreComponents();
    store_ = SettingsStore::inMemory();
    setStore(store_.get());
    engine_ = std::make_unique<Engine>();
    engine_->scene().loadText(R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource",
        "fields": {"clip": "theme", "loop": true, "playOnAwake": false, "music": true}}]},
      {"name": "Sfx", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]}]})",
                              "mixer.json");
    setAudioOutput(&mixer_);
  }
  void TearDown() override {
    setAudioOutput(nullptr);
    engine_.reset();
    setStore(nullptr);
    soundClips().clear();
    soundClips().setFallbacks("", "");
  }
  AudioSource& source(const char* name) { return *engine_->scene().find(name)->getComponent<AudioSource>(); }
  std::vector<std::int16_t> render(std::size_t frames) {
    std::vector<std::int16_t> pcm(2 * frames);
    mixer_.render(pcm.data(), frames);
    return pcm;
  }
  static int peak(const std::vector<std::int16_t>& pcm) {
    int p = 0;
    for (std::int16_t v : pcm) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  }

  SoftMixer mixer_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Engine> engine_;
};

// Ten loud hits at once would sum far past full scale: the limiter holds
// every sample at the ceiling (-1.4 dBFS), and a clip never takes more than
// its voice limit.
TEST_F(SoftMixerTest, ManyLoudVoicesStayUnderTheCeilingAndEachClipKeepsItsVoiceLimit) {
  source("Music").play();
  for (int i = 0; i < 10; ++i) source("Sfx").playOneShot("hit");
  render(441);  // the voices past the limit glide out
  EXPECT_EQ(mixer_.voicesOf("hit"), SoftMixer::kVoicesPerClip);
  // Three hits at 0.9 of full scale and the music: the sum would reach 3.2.
  const std::vector<std::int16_t> pcm = render(kRate / 10);
  const int ceiling = static_cast<int>(std::lround(SoftMixer::kCeiling * 32767.0f));
  EXPECT_LE(peak(pcm), ceiling);
  EXPECT_GT(peak(pcm), ceiling - 200) << "the limiter is there to keep the mix loud, not to halve it";
  EXPECT_LT(mixer_.limiterGain(), 0.5f);
  EXPECT_LT(mixer_.duckGain(), 0.9f) << "the music gives way under the hits";
  // Once the hits are over, the music alone comes back to its own level.
  render(2 * kRate);
  EXPECT_NEAR(static_cast<double>(peak(render(kRate / 5))) / 32767.0, 0.5, 0.02)
      << "limiter " << mixer_.limiterGain() << ", ducking " << mixer_.duckGain();
}

// A source at volume 0 keeps playing, silent; raised again it is heard from
// where it has got to, gliding in without a click.
TEST_F(SoftMixerTest, AMutedSourceIsDigitalSilenceAndGlidesBackWhenRaised) {
  source("Music").setVolume(0.0f);
  source("Music").play();
  source("Sfx").setVolume(0.0f);
  source("Sfx").playOneShot("hit");
  EXPECT_EQ(peak(render(kRate / 10)), 0);
  EXPECT_EQ(mixer_.voicesSounding(), 2);
  source("Music").setVolume(1.0f);
  const std::vector<std::int16_t> pcm = render(kRate / 10);
  // The first samples rise within the glide, no jump to the tone's level.
  EXPECT_LT(std::abs(pcm[2]), 200);
  EXPECT_NEAR(static_cast<double>(peak(pcm)) / 32767.0, 0.5, 0.02);
}

// A pitch of 2 plays the clip an octave up in half the time.
TEST_F(SoftMixerTest, PitchScalesTheRateAndTheLength) {
  source("Sfx").playOneShot("hit", 1.0f, 2.0f);
  render(static_cast<std::size_t>(0.09 * kRate));
  EXPECT_EQ(mixer_.voicesOf("hit"), 1);
  render(static_cast<std::size_t>(0.02 * kRate));
  EXPECT_EQ(mixer_.voicesOf("hit"), 0);
}

// The same calls give the same samples; the recorder renders up to each
// frame's end, and the file it writes reads back as those samples.
TEST_F(SoftMixerTest, TheRecorderWritesTheFrameClocksMixTheSameEveryTime) {
  const std::filesystem::path dir = std::filesystem::path(SF_BINARY_DIR) / "mixer_test";
  std::filesystem::create_directories(dir);
  auto record = [&](const std::string& name) {
    SoftMixer mixer;
    setAudioOutput(&mixer);
    engine_.reset();  // one engine at a time: the clocks are the current one's
    engine_ = std::make_unique<Engine>();
    engine_->scene().loadText(R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true}}]},
      {"name": "Sfx", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]}]})",
                              "recorded.json");
    MixRecorder rec(mixer);
    std::string error;
    EXPECT_TRUE(rec.open((dir / name).string(), true, &error)) << error;
    engine_->addSystem(&rec);
    for (int k = 1; k <= 30; ++k) {
      if (k == 10) source("Sfx").playOneShot("hit");
      if (k == 20) source("Sfx").playOneShot("no such clip");
      engine_->runFrameAt(static_cast<double>(k) / 60.0);
    }
    engine_->removeSystem(&rec);
    EXPECT_TRUE(rec.close(&error)) << error;
    EXPECT_EQ(rec.framesRendered(), static_cast<std::uint64_t>(kRate / 2));
    engine_.reset();
    setAudioOutput(&mixer_);
    std::ifstream in(dir / name, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<char> a = record("a.wav");
  const std::vector<char> b = record("b.wav");
  ASSERT_EQ(a.size(), 44u + 4u * static_cast<std::size_t>(kRate / 2));
  EXPECT_EQ(a, b);
  SoundBytes bytes(a.begin(), a.end());
  PcmClip back;
  std::string error;
  ASSERT_TRUE(decodeWav(bytes, back, &error)) << error;
  EXPECT_EQ(back.rate, kRate);
  EXPECT_TRUE(std::filesystem::exists(dir / "a.music.wav"));
  EXPECT_TRUE(std::filesystem::exists(dir / "a.effects.wav"));
}

TEST(Wav, ReadsMonoAndStereoPcmAndSaysWhatItCannotRead) {
  PcmClip c;
  std::string error;
  EXPECT_TRUE(decodeWav(encodeWav(22050, {0, 16384, -16384, 0}), c, &error)) << error;
  EXPECT_EQ(c.rate, 22050);
  EXPECT_EQ(c.samples, (std::vector<std::int16_t>{0, 16384, -16384, 0}));
  // The same bytes as stereo: each pair averaged, an odd sum rounded down.
  SoundBytes stereo = encodeWav(22050, {0, 16384, -16384, 1});
  stereo[22] = 2;
  EXPECT_TRUE(decodeWav(stereo, c, &error)) << error;
  EXPECT_EQ(c.samples, (std::vector<std::int16_t>{8192, -8192}));
  SoundBytes cut = encodeWav(22050, std::vector<std::int16_t>(100, 5));
  cut.resize(cut.size() - 50);
  EXPECT_FALSE(decodeWav(cut, c, &error));
  EXPECT_NE(error.find("past the end"), std::string::npos) << error;
  EXPECT_FALSE(decodeWav(SoundBytes{'n', 'o', 'p', 'e'}, c, &error));
  WavWriter w;
  EXPECT_FALSE(w.open("/nonexistent-folder/x.wav", 44100, &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace sf
