#pragma once
// The sounds of a run beyond the sound button's click: the spring drawn back
// and let go, the wind of the rise, each prop's hit, the ground bounces, the
// sea, the road changing, the coins and the money counter, a purchase and
// the combo. It listens to what the run does (the contacts and triggers of
// the pair, the meter's press, the launch, the coins, the shop) and changes
// none of it. Its sources follow the sound switch as the music and effect
// players do: volume 0 when it is off, still playing.
//
// On the object tagged "Player", after its PlayerController, so that a
// contact or trigger reaches it once the run has reacted to it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/audio.h"
#include "engine/core/scene.h"

namespace sf::game {

class CharacterData;
class CoinTweenPanel;
class PlayerController;
class Spin;

// A cue's level (the one-shot's volume scale on the effects source, 0..1):
// docs/audio.md lists them with the events that play them.
struct CueLevels {
  static constexpr float kTension = 1.0f;  // the meter's press, times the grade's share
  static constexpr float kRelease = 1.0f;  // the launch, times the grade's share
  static constexpr float kWind = 0.75f;    // the rise at full upward speed
  static constexpr float kPad = 1.0f;
  static constexpr float kTarget = 1.0f;
  static constexpr float kCrate = 1.0f;
  static constexpr float kCushion = 1.0f;
  static constexpr float kBounceSoft = 0.3f;  // a landing at kBounceSoftSpeed or slower
  static constexpr float kBounceHard = 1.0f;  // at kBounceHardSpeed or faster
  static constexpr float kSplash = 1.0f;
  static constexpr float kRoad = 0.9f;
  static constexpr float kCoin = 0.5f;
  static constexpr float kTally = 0.5f;
  static constexpr float kPurchase = 1.0f;
  static constexpr float kCombo = 0.8f;
};

class RunSounds final : public Component {
 public:
  static constexpr float kBounceSoftSpeed = 2.0f;   // m/s downward at the landing
  static constexpr float kBounceHardSpeed = 20.0f;  // m/s
  static constexpr float kWindFullSpeed = 25.0f;    // m/s upward for the loudest wind
  static constexpr float kTallyGap = 0.05f;         // s between two ticks of the counter
  static constexpr float kCoinGap = 0.03f;          // s between two coins landing

  Ref<Spin> meter;            // the timing meter: its press and grade
  Ref<CharacterData> shop;    // purchases (the levels) and the money counter's label
  Ref<CoinTweenPanel> coins;  // the coins in flight
  Ref<AudioSource> effects;   // one-shots; on an object of its own, not looping
  Ref<AudioSource> wind;      // the wind of the rise; looping, clip "wind"

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onContact(GameObject& other) override;
  void onTrigger(Component& otherCollider) override;

  // The meter's grade as a share of the loudest spring (Perfect 1 down to
  // Bad), and the release's pitch; `grade` 0 Perfect .. 3 Bad, 4 ungraded.
  static float GradeShare(int grade);
  static float GradePitch(int grade);
  // The level of a landing at `speed` m/s downward.
  static float BounceLevel(float speed);
  // The pitch of the combo's step at `count` pads in a row (2: the first
  // combo, a whole tone higher each further pad, at most two octaves).
  static float ComboPitch(std::int32_t count);

 private:
  void play(const std::string& clip, float level, float pitch = 1.0f);
  void applySwitch();
  int readGrade() const;
  void watchCoins();

  Ref<PlayerController> player_;
  bool soundOn_ = true;
  float windLevel_ = 0.0f;
  // The run as last seen, to tell which contact or trigger took effect.
  bool pressed_ = false;
  int grade_ = 4;
  bool launched_ = false;
  double launchTime_ = 0.0;
  bool canTouchGround_ = true;
  bool canRebound_ = true;
  bool canStrike_ = true;
  bool dead_ = false;
  Vec3 velocity_{};
  const void* sky_ = nullptr;
  std::int64_t levels_ = 0;
  std::size_t moneyHash_ = 0;
  double lastTally_ = -1.0;
  double lastCoin_ = -1.0;
  double lastSplash_ = -1.0;
  std::array<bool, 64> coinFlying_{};
};

}  // namespace sf::game
