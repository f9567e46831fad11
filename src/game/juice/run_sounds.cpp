#include "game/juice/run_sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/time.h"
#include "engine/core/ui.h"
#include "engine/physics/rigid_body.h"
#include "game/economy/character_data.h"
#include "game/effects/coin_tween.h"
#include "game/effects/coin_tween_panel.h"
#include "game/feedback/audio_manager.h"
#include "game/run/player_controller.h"
#include "game/screens/spin.h"

namespace sf::game {

namespace {

// The clips' names, made once before the game starts (a cue plays without
// building a name, and a first cue in play registers no destructor, which
// can take memory).
const std::array<std::string, 14> kClipNames = {"spring_tension", "spring_release", "wind",     "pad",    "target",
                                                "crate",          "cushion",        "bounce",   "splash", "road",
                                                "coin",           "tally",          "purchase", "combo"};
const std::string& clipName(int i) { return kClipNames[static_cast<std::size_t>(i)]; }
enum Clip {
  kTensionClip,
  kReleaseClip,
  kWindClip,
  kPadClip,
  kTargetClip,
  kCrateClip,
  kCushionClip,
  kBounceClip,
  kSplashClip,
  kRoadClip,
  kCoinClip,
  kTallyClip,
  kPurchaseClip,
  kComboClip
};

double now() { return time().time; }

}  // namespace

void RunSounds::fields(FieldVisitor& v) {
  field(v, "meter", meter);
  field(v, "shop", shop);
  field(v, "coins", coins);
  field(v, "effects", effects);
  field(v, "wind", wind);
}

float RunSounds::GradeShare(int grade) {
  static constexpr std::array<float, 5> share = {1.0f, 0.85f, 0.7f, 0.55f, 0.55f};
  return share[static_cast<std::size_t>(std::clamp(grade, 0, 4))];
}

float RunSounds::GradePitch(int grade) {
  static constexpr std::array<float, 5> pitch = {1.12f, 1.06f, 1.0f, 0.94f, 0.94f};
  return pitch[static_cast<std::size_t>(std::clamp(grade, 0, 4))];
}

float RunSounds::BounceLevel(float speed) {
  if (!(speed > kBounceSoftSpeed)) return CueLevels::kBounceSoft;
  const float k = std::min(1.0f, (speed - kBounceSoftSpeed) / (kBounceHardSpeed - kBounceSoftSpeed));
  return CueLevels::kBounceSoft + (CueLevels::kBounceHard - CueLevels::kBounceSoft) * k;
}

float RunSounds::ComboPitch(std::int32_t count) {
  const std::int32_t steps = std::clamp(count - 2, 0, 12);
  return std::exp2(static_cast<float>(steps) * 2.0f / 12.0f);
}

void RunSounds::play(const std::string& clip, float level, float pitch) {
  if (AudioSource* s = effects.get()) s->playOneShot(clip, std::clamp(level, 0.0f, 1.0f), pitch);
}

void RunSounds::applySwitch() {
  if (AudioSource* s = effects.get()) s->setVolume(soundOn_ ? 1.0f : 0.0f);
  if (AudioSource* s = wind.get()) s->setVolume(soundOn_ ? windLevel_ : 0.0f);
}

void RunSounds::onCreate() {
  // Told the switch now and at every change, as the sound button is; bound
  // while the scene loads, so that no frame takes memory for it.
  AudioManager::BindEvent(
      [this](bool on) {
        soundOn_ = on;
        applySwitch();
      },
      this);
}

void RunSounds::onFirstFrame() {
  player_ = gameObject().getComponent<PlayerController>();
  if (AudioSource* s = wind.get()) {
    s->loop = true;
    s->clip = clipName(kWindClip);
  }
  applySwitch();
  if (PlayerController* p = player_.get()) {
    sky_ = p->nowSkyboxMat.get();
    canTouchGround_ = p->canTouchGround;
    canRebound_ = p->canRebound;
    canStrike_ = p->canStrike;
    dead_ = p->isPlayerDead;
  }
  if (CharacterData* d = shop.get()) {
    levels_ = static_cast<std::int64_t>(d->springPenLevel) + d->elasticForceLevel + d->standbyRewardLevel;
    if (Text* t = d->totalMoneyText.get()) moneyHash_ = std::hash<std::string_view>{}(t->text);
  }
}

int RunSounds::readGrade() const {
  Spin* s = meter.get();
  GameObject* p = s ? s->pointer.get() : nullptr;
  if (!p) return 4;
  // As the meter grades its press: the band the pointer stopped in.
  const float value = Spin::GradingValue(p->rotation());
  auto inside = [value](float lo, float hi) { return lo < value && value < hi; };
  if (inside(s->minPerfectRange, s->maxPerfectRange)) return 0;
  if (inside(s->minAmazingRange, s->maxAmazingRange)) return 1;
  if (inside(s->minGoodRange, s->maxGoodRange)) return 2;
  if (inside(s->minBadRange, s->maxBadRange)) return 3;
  return 4;
}

void RunSounds::onFrame() {
  PlayerController* p = player_.get();
  // The meter's press shows its grade labels: the spring is drawn back.
  if (Spin* s = meter.get(); s && !pressed_) {
    GameObject* labels = s->textPanel.get();
    if (labels && labels->activeSelf()) {
      pressed_ = true;
      grade_ = readGrade();
      play(clipName(kTensionClip), CueLevels::kTension * GradeShare(grade_));
    }
  }
  RigidBody* body = p ? p->rb.get() : nullptr;
  // The launch turns the pair's gravity on: the spring is let go.
  if (body && !launched_ && body->useGravity && pressed_) {
    launched_ = true;
    launchTime_ = now();
    play(clipName(kReleaseClip), CueLevels::kRelease * GradeShare(grade_), GradePitch(grade_));
    if (AudioSource* w = wind.get()) w->play();
  }
  // The wind of the rise follows the upward speed until the first pad or the
  // top of the climb, then glides out and stops.
  if (AudioSource* w = wind.get(); w && launched_ && w->isPlaying()) {
    const float up = body && p->isFirestFlying ? body->velocity().y : 0.0f;
    windLevel_ = CueLevels::kWind * std::clamp(up / kWindFullSpeed, 0.0f, 1.0f);
    // (The launch's push reaches the speed at the next physics step.)
    if (windLevel_ <= 0.0f && now() - launchTime_ > 0.2) {
      w->setVolume(0.0f);
      w->stop();
    } else {
      applySwitch();
    }
  }
  if (p) {
    // A new sky is a road change.
    if (const void* sky = p->nowSkyboxMat.get(); sky != sky_) {
      if (sky_) play(clipName(kRoadClip), CueLevels::kRoad);
      sky_ = sky;
    }
    canTouchGround_ = p->canTouchGround;
    canRebound_ = p->canRebound;
    canStrike_ = p->canStrike;
    dead_ = p->isPlayerDead;
    if (body) velocity_ = body->velocity();
  }
  if (CharacterData* d = shop.get()) {
    const std::int64_t levels =
        static_cast<std::int64_t>(d->springPenLevel) + d->elasticForceLevel + d->standbyRewardLevel;
    if (levels > levels_) play(clipName(kPurchaseClip), CueLevels::kPurchase);
    levels_ = levels;
    // The money counter counting: a tick at each new figure, at most one per kTallyGap.
    if (Text* t = d->totalMoneyText.get()) {
      const std::size_t h = std::hash<std::string_view>{}(t->text);
      if (h != moneyHash_ && now() - lastTally_ >= kTallyGap) {
        moneyHash_ = h;
        lastTally_ = now();
        play(clipName(kTallyClip), CueLevels::kTally);
      }
    }
  }
  watchCoins();
}

void RunSounds::watchCoins() {
  CoinTweenPanel* panel = coins.get();
  if (!panel) return;
  const std::size_t n = std::min(panel->coinTweens.size(), coinFlying_.size());
  for (std::size_t i = 0; i < n; ++i) {
    CoinTween* c = panel->coinTweens[i].get();
    const bool flying = c && c->gameObject().activeInHierarchy() && c->targetTrans && c->tweenTimer < 1.0f;
    // A coin lands in the counter: a chime, a little higher for every fifth.
    if (coinFlying_[i] && !flying && now() - lastCoin_ >= kCoinGap) {
      lastCoin_ = now();
      play(clipName(kCoinClip), CueLevels::kCoin, 1.0f + 0.03f * static_cast<float>(i % 5));
    }
    coinFlying_[i] = flying;
  }
}

void RunSounds::onContact(GameObject& other) {
  const bool ground = other.compareTag("Ground") || other.compareTag("SeaGround");
  if (!ground || !launched_ || !canTouchGround_ || dead_) return;
  canTouchGround_ = false;
  const float down = std::max(0.0f, -velocity_.y);
  play(clipName(kBounceClip), BounceLevel(down), 1.08f - 0.16f * std::min(1.0f, down / kBounceHardSpeed));
}

void RunSounds::onTrigger(Component& otherCollider) {
  GameObject& t = otherCollider.gameObject();
  PlayerController* p = player_.get();
  if (t.compareTag("Rebound") && !dead_ && canRebound_) {
    canRebound_ = canStrike_ = false;
    play(clipName(kPadClip), CueLevels::kPad);
    const std::int32_t combo = p ? p->comboNum : 0;
    if (combo >= 2) play(clipName(kComboClip), CueLevels::kCombo, ComboPitch(combo));
  }
  if (t.compareTag("Strike") && canStrike_) {
    canRebound_ = canStrike_ = false;
    play(clipName(kTargetClip), CueLevels::kTarget);
  }
  if (t.compareTag("Break") && !dead_) play(clipName(kCrateClip), CueLevels::kCrate);
  if (t.compareTag("Soft") && !dead_) play(clipName(kCushionClip), CueLevels::kCushion);
  if (t.compareTag("Sea") && now() - lastSplash_ >= 0.3) {
    lastSplash_ = now();
    play(clipName(kSplashClip), CueLevels::kSplash);
  }
  if (p) dead_ = p->isPlayerDead;
}

}  // namespace sf::game
