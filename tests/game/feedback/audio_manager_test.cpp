/*
 * Checks the sound switch from its stored value through AudioManager to the volumes of the music
 * and effects players, the sprite of the sound button and the bound listeners. The switch state
 * and the registered players belong to the process and outlive a scene, so the tests cover reloads
 * and fresh starts as well as clicks. Muting only sets the volume to 0: music keeps playing and
 * effects are still triggered.
 */
#include "game/feedback/audio_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../economy/economy_test_support.h"
#include "engine/core/audio.h"
#include "game/feedback/sound_players.h"
#include "game/feedback/switch_button_ui.h"

namespace sf::game::test {
namespace {

// The manager comes first in the file: it must not depend on the players'
// creation having run before its own.
const char* kSoundScene = R"({"objects": [
  {"name": "Audio", "components": [{"type": "AudioManager", "fields": {"sfxManager": "@sfx", "bgmManager": "@bgm"}}]},
  {"name": "Music", "id": "bgm", "components": [{"type": "AudioSource"},
    {"type": "BGMManager", "fields": {"bgm_clip_list": ["theme", "boss"]}}]},
  {"name": "Effects", "id": "sfx", "components": [{"type": "AudioSource"},
    {"type": "SFXManager", "fields": {"clip_list": ["click"]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "SoundBtn", "id": "snd", "components": [
      {"type": "Button"}, {"type": "Image"},
      {"type": "SoundBtnUI", "fields": {"btn": "@snd", "btnImg": "@snd", "soundOnSprite": "on", "soundOffSprite": "off"}}]}]}]})";

// Reaches the sources through the registered instances rather than by object name, so after a
// reload it means the players that are really in use.
class AudioManagerTest : public GameFixture {
 protected:
  void start() {
    load(kSoundScene);
    frames(1);
  }
  AudioSource& music() { return *BGMManager::Instance()->Source(); }
  AudioSource& effects() { return *SFXManager::Instance()->Source(); }
};

// With nothing stored the switch starts on and the value 1 is written; the default of 99 in the
// check tells a written 1 from a missing key. The first music clip starts without being asked for.
TEST_F(AudioManagerTest, FreshInstallationHasSoundOnAndMusicPlaying) {
  start();
  EXPECT_TRUE(AudioManager::SoundOn());
  EXPECT_EQ(store_->getInt("SoundOn", 99), 1);
  EXPECT_EQ(music().volume, 1.0f);
  EXPECT_EQ(effects().volume, 1.0f);
  EXPECT_TRUE(music().isPlaying());
  EXPECT_TRUE(music().loop);
  EXPECT_EQ(music().clip, "theme");
  EXPECT_FALSE(effects().loop);
  EXPECT_FALSE(effects().playOnAwake);
  EXPECT_EQ(countLines("AudioManager:PlayBgmtheme"), 1);
  EXPECT_EQ(component<Image>("SoundBtn").sprite, "on");
}

// Values other than 1 count as off and are replaced by 0 in the store, so 2 and -1 do not survive
// the start.
TEST_F(AudioManagerTest, OnlyAStoredOneIsOn) {
  for (std::int32_t stored : {0, 2, -1}) {
    SCOPED_TRACE(stored);
    // Without this the switch and the players of the previous round would carry over, and the new
    // stored value might not be read. It must come before start(), which needs the new engine.
    restartProcess();
    store_->setInt("SoundOn", stored);
    start();
    EXPECT_FALSE(AudioManager::SoundOn());
    EXPECT_EQ(store_->getInt("SoundOn", 99), 0);
    EXPECT_EQ(music().volume, 0.0f);
    EXPECT_EQ(effects().volume, 0.0f);
    EXPECT_TRUE(music().isPlaying());  // muted by volume, still playing
    EXPECT_EQ(component<Image>("SoundBtn").sprite, "off");
  }
}

// Each click both flips the switch and plays the click effect, so the effect count rises even when
// the sound is off.
TEST_F(AudioManagerTest, TwoClicksReturnToTheStart) {
  start();
  click("SoundBtn");
  EXPECT_FALSE(AudioManager::SoundOn());
  EXPECT_EQ(store_->getInt("SoundOn"), 0);
  EXPECT_EQ(component<Image>("SoundBtn").sprite, "off");
  EXPECT_EQ(effects().oneShotCount(), 1);
  EXPECT_EQ(effects().volume, 0.0f);  // the first click's sound is silent
  click("SoundBtn");
  EXPECT_TRUE(AudioManager::SoundOn());
  EXPECT_EQ(store_->getInt("SoundOn"), 1);
  EXPECT_EQ(component<Image>("SoundBtn").sprite, "on");
  EXPECT_EQ(effects().oneShotCount(), 2);
  EXPECT_EQ(effects().volume, 1.0f);  // the second is heard
  EXPECT_EQ(countLines("AudioManager:PlaySFXclick"), 2);
}

// Binding a listener calls all of them, not just the new one: binding a gives a1, binding b gives
// a1 and b1, and the switch then gives a0 and b0, in the order of binding.
TEST_F(AudioManagerTest, BindEventRetellsEveryListener) {
  start();
  std::vector<std::string> told;
  AudioManager::BindEvent([&](bool on) { told.push_back(std::string("a") + (on ? "1" : "0")); });
  AudioManager::BindEvent([&](bool on) { told.push_back(std::string("b") + (on ? "1" : "0")); });
  AudioManager::Switch();
  EXPECT_EQ(told, (std::vector<std::string>{"a1", "a1", "b1", "a0", "b0"}));
}

// The scene has one effect and two music clips, so index 1 is past the end for PlaySFX but is the
// last valid one for PlayBgm. A refused index must leave no log line, no sound and no change of
// clip.
TEST_F(AudioManagerTest, IndexPastTheEndDoesNothing) {
  start();
  logLines.clear();
  for (std::int32_t index : {1, 2, 100, -1}) AudioManager::PlaySFX(index);
  for (std::int32_t index : {2, 100, -1}) AudioManager::PlayBgm(index);
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(effects().oneShotCount(), 0);
  EXPECT_EQ(music().clip, "theme");
  AudioManager::PlayBgm(1);
  EXPECT_EQ(music().clip, "boss");
  EXPECT_EQ(logLines, std::vector<std::string>{"AudioManager:PlayBgmboss"});
  // The players' own static calls reach the same sources as the manager's.
  BGMManager::PlayBgmClip(0);
  SFXManager::Play(0);
  EXPECT_EQ(music().clip, "theme");
  EXPECT_EQ(effects().oneShotCount(), 1);
}

// The first players are persistent and stay registered through a reload, while the duplicates that
// come with the new scene have to go, or the music would play twice.
TEST_F(AudioManagerTest, PlayersSurviveReloadsAndTheFirstStaysRegistered) {
  start();
  // Kept across the reload on purpose: the player must be the same object afterwards, not merely
  // an equal one.
  BGMManager* first = BGMManager::Instance();
  scene().requestReload();
  frames(2);
  EXPECT_EQ(BGMManager::Instance(), first);
  EXPECT_TRUE(first->gameObject().isPersistent());
  // The reloaded scene's own players remove themselves: one of each plays on.
  EXPECT_EQ(scene().findComponents<BGMManager>(true).size(), 1u);
  EXPECT_EQ(scene().findComponents<SFXManager>(true).size(), 1u);
  // The sound button of the old scene is gone; only the new one is told.
  EXPECT_EQ(AudioManager::OnSwitch.count(), 1u);
  // Clicks the new scene's button, which has to reach the switch and, through it, the old player's
  // volume.
  click("SoundBtn");
  EXPECT_EQ(component<Image>("SoundBtn").sprite, "off");
  EXPECT_EQ(AudioManager::OnSwitch.count(), 1u);
  // The new scene's manager drives the player that survived.
  EXPECT_EQ(first->Source()->volume, 0.0f);
}

}  // namespace
}  // namespace sf::game::test
