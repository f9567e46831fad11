// Every sound file the game registers, read back from assets/sounds/: the
// form the mixer reads (16-bit mono PCM at 44.1 kHz), the first and last
// samples at zero (no click at either edge), the peak, no full-scale sample,
// and the loudness it is made to, read by libebur128 (the music's integrated
// loudness, each effect's loudest 400 ms). ctest's output shows one line of
// figures per file (docs/audio.md keeps them).

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "game/feedback/register.h"
#include "sound_levels.h"

namespace sf::game {
namespace {

using namespace sf::test;

TEST(GameSoundFiles, EveryClipIsAFileAtItsLevelWithSilentEdgesAndNoFullScaleSample) {
  soundClips().clear();
  registerFeedbackClips();
  const std::filesystem::path assets = std::filesystem::path(SF_SOURCE_DIR) / "assets";
  std::set<std::string> files;
  int music = 0;
  for (const std::string& n : soundClips().names()) {
    const SoundClipRegistry::Entry* e = soundClips().find(n);
    ASSERT_NE(e, nullptr) << n;
    ASSERT_FALSE(e->file.empty()) << e->name << ": the game's clips are files";
    if (!files.insert(e->file).second) continue;  // an alias of a clip read already
    const std::string path = (assets / e->file).string();
    const Wav w = readWav(path);
    ASSERT_EQ(w.error, "") << e->name;
    EXPECT_EQ(w.rate, 44100) << path;
    EXPECT_EQ(w.channels, 1) << path;
    ASSERT_GT(w.pcm.size(), 441u) << path << ": shorter than 10 ms";
    const bool isMusic = std::find(kMusicClips.begin(), kMusicClips.end(), e->name) != kMusicClips.end();
    music += isMusic ? 1 : 0;
    const double peak = peakDbfs(w.pcm);
    EXPECT_EQ(w.pcm.front(), 0) << path << ": does not start at zero";
    EXPECT_EQ(w.pcm.back(), 0) << path << ": does not end at zero";
    EXPECT_LE(peak, kSoundFilePeakDbfs + 0.01) << path;
    EXPECT_EQ(fullScaleSamples(w.pcm), 0u) << path;
#if SF_HAVE_EBUR128
    const Loudness l = measure(w, isMusic ? 0.0 : 0.2);
    std::printf("%s\n", fmt::format("sound {:15} {:6} {:5.2f} s  integrated {:6.1f} LUFS  loudest 400 ms {:6.1f} LUFS  "
                                    "peak {:6.2f} dBFS",
                                    e->name, isMusic ? "music" : "effect", static_cast<double>(w.pcm.size()) / w.rate,
                                    l.integrated, l.loudest400ms, peak)
                            .c_str());
    if (isMusic) {
      EXPECT_NEAR(l.integrated, kMusicLoudnessLufs, 0.5) << path;
    } else if (peak < kSoundFilePeakDbfs - 0.05) {
      // A clip under the peak cap reaches its loudness exactly; a clip at the
      // cap (a short tick) stays quieter.
      EXPECT_NEAR(l.loudest400ms, kEffectLoudnessLufs, 0.5) << path;
    } else {
      EXPECT_LE(l.loudest400ms, kEffectLoudnessLufs + 0.5) << path;
    }
#else
    std::printf("sound %s: peak %.2f dBFS (no libebur128 in this build: loudness not measured)\n", e->name.c_str(),
                peak);
#endif
  }
  EXPECT_EQ(music, 1);
  EXPECT_EQ(files.size(), kSoundFiles.size());
  soundClips().clear();
}

}  // namespace
}  // namespace sf::game
