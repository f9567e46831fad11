/*
 * Runs one flight as a set of short reactions: the frame loop handles dives, the end of the run
 * and road-change gating, while contacts and triggers from the physics engine start bounces, prop
 * effects, road laying and death. FirstFly must come first, because it turns gravity on, starts
 * the timed launch effects and finally arms isStartFly, without which a stop does not end the run.
 * Later steps are mostly queued through Schedule and look their references up again when they run.
 * Bounces and pads share horizontalSpeed, groundReboundForece and the can... flags, which decide
 * what the next contact may do. A run ends either in the frame loop or through Dead(), and both
 * lead to ShowDeadPanel, which works out the money.
 */
#include "game/run/player_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/base/float_text.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/transform_tweens.h"
#include "game/common/settings_keys.h"
#include "game/economy/character_data.h"
#include "game/feedback/haptic_types.h"
#include "game/feedback/vibrator_manager.h"
#include "game/run/break.h"
#include "game/run/progress_bar.h"

namespace sf::game {

namespace {

// Turns a vertical speed into the time to the top of the arc, v / g: 19.6 m/s gives 2 s. The pitch
// turns take their durations from it.
constexpr float kGravity = 9.8f;

void haptic(HapticTypes type) { VibratorManager::Trigger(static_cast<std::int32_t>(type)); }

// One road end: the distance it lies at, the road level it leads to (counted from 1) and the
// length handed to the progress bar along with that level.
struct RoadEndRow {
  float centre;
  std::int32_t level;
  std::int32_t levelLength;
};
// Road ends change the road level at four distances (each window is open,
// 50 m to either side).
constexpr RoadEndRow kRoadEnds[4] = {{1000.0f, 2, 3000}, {3000.0f, 3, 6000}, {6000.0f, 1, 12000}, {12000.0f, 2, 24000}};

}  // namespace

// ------------------------------------------------------------------ fields

void PlayerController::fields(FieldVisitor& v) {
  // The strings are the names under which the scene data reaches the members, so they must keep
  // their spelling, odd ones included, even if a member is renamed.
  field(v, "rb", rb);
  field(v, "flyRatio", flyRatio);
  field(v, "firstFlyForce", firstFlyForce);
  field(v, "firstRiseTime", firstRiseTime);
  field(v, "minDistanceDifference", minDistanceDifference);
  field(v, "isFirestFlying", isFirestFlying);
  field(v, "canDive", canDive);
  field(v, "isDiving", isDiving);
  field(v, "diveForce", diveForce);
  field(v, "groundReboundForece", groundReboundForece);
  field(v, "firstFlyCam", firstFlyCam);
  field(v, "followCam", followCam);
  field(v, "camFollowPoint", camFollowPoint);
  field(v, "deadCamFollowPoint", deadCamFollowPoint);
  field(v, "camTransposer", camTransposer);
  field(v, "horizontalSpeed", horizontalSpeed);
  field(v, "endRotation", endRotation);
  field(v, "fakeBackground", fakeBackground);
  field(v, "nowSkyboxMat", nowSkyboxMat);
  field(v, "skyboxMat", skyboxMat);
  field(v, "starSprite", starSprite);
  field(v, "camHeight", camHeight);
  field(v, "particle", particle);
  field(v, "groundParticle", groundParticle);
  field(v, "easeCurveIn", easeCurveIn);
  field(v, "easeCurveOut", easeCurveOut);
  field(v, "head", head);
  field(v, "trail", trail);
  field(v, "oldPos", oldPos);
  field(v, "nowPos", nowPos);
  field(v, "direction", direction);
  field(v, "mainCanvas", mainCanvas);
  field(v, "canTouchGround", canTouchGround);
  field(v, "resultPanel", resultPanel);
  field(v, "resultMoneyText", resultMoneyText);
  field(v, "isStartFly", isStartFly);
  field(v, "runwayAsset", runwayAsset);
  field(v, "runwayParent", runwayParent);
  field(v, "combo", combo);
  field(v, "comboText", comboText);
  field(v, "comboNum", comboNum);
  field(v, "progressBar", progressBar);
  field(v, "whiteBG", whiteBG);
  field(v, "canChangeRoad", canChangeRoad);
  field(v, "roadNow", roadNow);
  field(v, "firstFlySmoke", firstFlySmoke);
  field(v, "lineRender", lineRender);
  field(v, "characterData", characterData);
  field(v, "isPlayerDead", isPlayerDead);
  field(v, "womanPuppet", womanPuppet);
  field(v, "manPuppet", manPuppet);
  field(v, "deadGroupCam", deadGroupCam);
  field(v, "manRoot", manRoot);
  field(v, "spray", spray);
  field(v, "pen", pen);
  field(v, "camFollowPos", camFollowPos);
  field(v, "touchTimes", touchTimes);
  field(v, "canChangeCamField", canChangeCamField);
  field(v, "canRebound", canRebound);
  field(v, "canStrike", canStrike);
}

// Makes the two operations callable by name, so the strings have to match what callers use.
void PlayerController::methods(MethodVisitor& m) {
  m.method("FirstFly", [this] { FirstFly(); });
  m.method("FlyRoatate", [this] { FlyRoatate(); });
}

void PlayerController::dumpState(nlohmann::json& out) const {
  out["isFirestFlying"] = isFirestFlying;
  out["isStartFly"] = isStartFly;
  out["isPlayerDead"] = isPlayerDead;
  out["canDive"] = canDive;
  out["horizontalSpeed"] = horizontalSpeed;
  out["groundReboundForece"] = groundReboundForece;
  out["comboNum"] = comboNum;
  out["touchTimes"] = touchTimes;
  out["canChangeRoad"] = canChangeRoad;
}

// ------------------------------------------------------------------ helpers

Routine PlayerController::WaitForSeconds(float duration, RoutineAction action) {
  // The action is a by-value parameter and so lives in the coroutine frame through the wait. An
  // empty action makes this a plain pause.
  co_await Wait{duration};
  if (action) action();
}

// Returns at once and keeps no handle, so a queued step is not called off when the state changes.
// Actions therefore test their references when they run, not when they are queued.
void PlayerController::Schedule(float duration, RoutineAction action) {
  startRoutine(WaitForSeconds(duration, std::move(action)));
}

// The text itself is the key: each distinct name is logged once per controller, so a step that
// repeats many times in a run does not flood the log.
void PlayerController::MissingReference(const char* what) {
  std::string w(what);
  if (std::find(reportedMissing_.begin(), reportedMissing_.end(), w) != reportedMissing_.end()) return;
  reportedMissing_.push_back(w);
  Log::error("PlayerController on \"" + gameObject().path() + "\": " + w + " is not set; the step is skipped");
}

// Clones and the released rigs go under this object, beside the character, so that they do not
// move along with it. It is null when the character has no parent.
GameObject* PlayerController::CharacterParent() const { return transform().parent(); }

// An unset original gives null and no message, so a missing effect is simply not shown; callers
// that use the result must test it.
GameObject* PlayerController::Clone(const Ref<GameObject>& original, Vec3 position, Quat rotation) {
  GameObject* o = original.get();
  if (!o) return nullptr;
  return &gameObject().scene().instantiate(*o, CharacterParent(), position, rotation);
}

// For example, 150.5 m gives about 148.995, which truncates to 148.
std::int32_t PlayerController::MoneyForLength(float length) {
  const float product = length * 0.99f;
  // A distance that is not a number pays nothing; one beyond the 32-bit range
  // pays the limit (the plain conversion would be undefined there).
  if (std::isnan(product)) return 0;
  const float t = std::trunc(product);
  // The upper limit, 2147483647, has no exact float, so the test uses the next power of two with
  // >=. Below it, the largest float still fits the integer type.
  if (t >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (t <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

// The windows do not overlap, so the first match is the only one. The edges are outside: 1049
// gives 0, while 1050 gives -1. A distance that is not a number also gives -1.
int PlayerController::RoadEndWindow(float d) {
  for (int i = 0; i < 4; ++i)
    if (d > kRoadEnds[i].centre - 50.0f && d < kRoadEnds[i].centre + 50.0f) return i;
  return -1;
}

// ------------------------------------------------------------------ first frame and frame loop

void PlayerController::onFirstFrame() {
  GameObject& self = gameObject();
  rb = self.getComponent<RigidBody>();
  camTransposer = firstFlyCam.get();
  nowSkyboxMat = self.scene().skybox();
  // The same exposure at which FadeSky starts in FirstFly, so the launch begins without a jump in
  // brightness.
  if (Material* m = nowSkyboxMat.get()) m->setFloat("_Exposure", 1.6f);
  oldPos = self.position();
  mainCanvas = self.scene().findWithTag("MainCanvas");
  if (GameObject* c = combo.get()) comboText = c->getComponent<Text>();
  // Runs apart from the launch: the follow point tracks the man from the first frame on.
  startRoutine("IECamFollowPoint", IECamFollowPoint());
  camFollowPos = self.position();
}

void PlayerController::onFrame() {
  RigidBody* body = rb.get();
  // 1. Dive.
  if (input().pointerDown() && canDive) {
    isDiving = true;
    if (body) {
      Vec3 v = body->velocity();
      // The vertical speed is cleared first, so a dive is equally strong whether the character was
      // rising or falling.
      body->setVelocity({v.x, 0.0f, 0.0f});
    }
    // Stops the pitch turns still running from the launch or the last bounce, which would
    // otherwise write the same rotation as the dive turn.
    killTweens(transform());
    // At 1 m or lower there is no push and no turn, but the vertical speed is already cleared and
    // the dive is still used up.
    if (transform().position().y > 1.0f) {
      if (body) body->addForce({0.0f, diveForce, 0.0f}, ForceKind::Force);
      tweenRotate(transform(), {0.0f, 0.0f, -140.0f}, 0.2f).setEasing(Ease::Linear);
    }
    // One dive per bounce or pad: TouchGround and OnRebound set the flag again.
    canDive = false;
  }
  // 2. Sky rotation.
  ChangeSkyboxRotation();
  // 3. End of the run: the forward speed is exactly zero after the launch,
  // or the character has fallen out of the world (knocked off the side of
  // the road, past the ground laid ahead): it would fall for ever.
  if (isStartFly && body && (body->velocity().x == 0.0f || transform().position().y < kWorldFloorY)) {
    ShowDeadPanel();
    // Disarms the test, so that the following frames, in which the speed may still be zero, do not
    // queue the panel again.
    isStartFly = false;
  }
  // 4. Developer push of the woman's body (developer mode only).
  if (app().developerMode && input().keyDown('T')) {
    if (Ragdoll* w = womanPuppet.get())
      if (GameObject* first = w->gameObject().child(0))
        if (RigidBody* b = first->getComponent<RigidBody>()) b->addForce({12000.0f, 12000.0f, 0.0f}, ForceKind::Force);
  }
  // 5. Road changes: once the run distance has left the window of the last
  // change, the next road end may change the road again. A window changes the
  // road at most once per run (OnRoadEnd), so each of the four changes
  // happens exactly once in a run that reaches it.
  if (!canChangeRoad && lastRoadWindow_ >= 0)
    if (ProgressBar* bar = progressBar.get())
      if (RoadEndWindow(bar->currentLength) != lastRoadWindow_) canChangeRoad = true;
}

void PlayerController::ChangeSkyboxRotation() {
  // The sky turns one degree per metre travelled and wraps at a full turn: at x = 725 the angle is
  // 5. A negative x gives a negative angle, as fmod keeps the sign.
  if (Material* m = nowSkyboxMat.get()) m->setFloat("_Rotation", std::fmod(transform().position().x, 360.0f));
}

void PlayerController::ChangeSkybox(Material* newSkybox) { gameObject().scene().setSkybox(newSkybox); }

void PlayerController::TestDebug(const std::string& log) { Log::info(log); }

// The pitch turns capture a raw pointer to this object for their second half, so they must not
// outlive it.
void PlayerController::onDestroy() { killTweens(transform()); }

// ------------------------------------------------------------------ launch

// The sky's exposure and the stars' alpha over the launch: kept on the
// controller, so that a tween of them takes no memory of its own.
Tween& PlayerController::TweenField(float PlayerController::*field, float from, float to, float duration) {
  // The tween reads and writes through a weak handle, so it does no harm if it outlasts the
  // controller. The field takes `from` at once, and the returned tween lets the caller add easing
  // and an update step.
  Ref<PlayerController> me(this);
  this->*field = from;
  return tweens().to([me, field] { return me ? me.get()->*field : 0.0f; },
                     [me, field](float x) {
                       if (PlayerController* p = me.get()) p->*field = x;
                     },
                     to, duration);
}

void PlayerController::FadeSky(float from, float to, float duration) {
  Ref<PlayerController> me(this);
  TweenField(&PlayerController::skyExposure_, from, to, duration).onUpdate([me] {
    // The material is looked up at each update, so a fade that is still running when the sky
    // changes goes on with the new sky.
    if (PlayerController* p = me.get())
      if (Material* m = p->nowSkyboxMat.get()) m->setFloat("_Exposure", p->skyExposure_);
  });
}

void PlayerController::FadeStars(float from, float to, float duration) {
  Ref<PlayerController> me(this);
  Ref<SpriteRenderer> stars = starSprite;
  TweenField(&PlayerController::starAlpha_, from, to, duration).setEasing(Ease::InQuad).onUpdate([me, stars] {
    // The tween runs from 0 to 255 but the colour takes 0 to 1, so 127.5 becomes an alpha of 0.5.
    if (SpriteRenderer* st = stars.get())
      if (me) st->color = {1.0f, 1.0f, 1.0f, me->starAlpha_ / 255.0f};
  });
}

void PlayerController::FirstFly() {
  // All launch times derive from T. With T = 5, the sky and camera turn back at 5 s, the stars
  // fade out from 5.4 s for 4 s, the flight camera takes over at 10 s and the end-of-run test is
  // armed at 10.5 s.
  const float T = firstRiseTime;
  RigidBody* body = rb.get();
  if (!body) MissingReference("rb");

  isFirestFlying = true;
  if (body) {
    body->setUseGravity(true);
    // The force becomes speed only in a physics step, which is why the steps below wait 0.05 s and
    // 0.1 s before they read the velocity.
    body->addForce(firstFlyForce * static_cast<float>(flyRatio), ForceKind::Force);
  }
  if (GameObject* smoke = firstFlySmoke.get()) smoke->setActive(true);

  // The sky darkens over the rise, from 1.6 whatever the material held.
  FadeSky(1.6f, 0.9f, T);
  ChangeCamFollowOffset(-55.0f, T);
  haptic(HapticTypes::HeavyImpact);

  // 0.05 s: the rise turn.
  Schedule(0.05f, [this] {
    RigidBody* b = rb.get();
    const float vy = b ? b->velocity().y : 0.0f;
    // The turn is fitted to the arc: with vy = 49 the character takes 5 s to reach -90 degrees at
    // the top, then another 5 s to reach -130 on the way down.
    const float riseTime = vy / kGravity;
    Log::info("初始Y轴飞行速度：", floatText(vy));
    GameObject* me = &transform();
    tweenRotate(*me, {0.0f, 0.0f, -90.0f}, riseTime).setEasing(Ease::InQuad).onComplete([me, riseTime] {
      tweenRotate(*me, {0.0f, 0.0f, -130.0f}, riseTime).setEasing(Ease::OutQuad);
    });
  });
  // 0.5 s: the stars fade in.
  Schedule(0.5f, [this] { FadeStars(0.0f, 255.0f, 2.0f); });
  // T: the sky and the camera come back.
  Schedule(T, [this, T] {
    FadeSky(0.9f, 1.6f, T);
    ChangeCamFollowOffset(-17.9f, T);
  });
  // T + (T - 3) * 0.2: the stars fade out.
  Schedule(T + (T - 3.0f) * 0.2f, [this, T] { FadeStars(255.0f, 0.0f, T - 1.0f); });
  // 2T: the smoke goes; when it is gone the end-of-run test is armed.
  Schedule(2.0f * T, [this] {
    GameObject* smoke = firstFlySmoke.get();
    Ref<PlayerController> me(this);
    // Shared by both branches below, so the launch is closed in the same way with or without the
    // smoke.
    auto done = [me] {
      PlayerController* p = me.get();
      if (!p) return;
      if (GameObject* s = p->firstFlySmoke.get()) s->setActive(false);
      // Armed this late because the forward speed is still zero before the launch, and the test in
      // onFrame would take that for the end of the run.
      p->isStartFly = true;
      if (GameObject* l = p->lineRender.get()) l->setActive(true);
    };
    if (smoke) {
      tweenScale(*smoke, {0.0f, 0.0f, 0.0f}, 0.5f).onComplete(done);
    } else {
      MissingReference("firstFlySmoke");
      // Without the smoke the launch still ends, at the same moment.
      Schedule(0.5f, done);
    }
  });
  // 2T: the flight camera takes over.
  Schedule(2.0f * T, [this] {
    if (VirtualCamera* c = followCam.get()) c->priority = 100;
  });

  // The backdrop keeps ahead of the character and sinks and rises with the launch.
  GameObject* backdrop = fakeBackground.get();
  if (backdrop) {
    backdrop->setActive(true);
    // Started by name so that OnRebound can stop it. It rewrites X and hands back the Y it read,
    // so the vertical tweens below work alongside it.
    startRoutine("MoveFakeBackground", MoveFakeBackground());
    if (GameObject* first = backdrop->child(0)) tweenLocalMoveX(*first, -20.0f, T);
  }
  Schedule(0.1f, [this] {
    // TouchGround bounces with this stored speed, so it has to be filled before the first contact.
    if (RigidBody* b = rb.get()) horizontalSpeed = b->velocity().x;
  });
  if (backdrop) {
    // Read before the sinking starts, as the second tween brings the backdrop back to this height.
    // With T = 5 it sinks for 5 s and rises for 4.7 s, ending just before the flight camera takes
    // over.
    const float backdropHeight = backdrop->position().y;
    const float height = characterData ? characterData->firstFlyHeight : 0.0f;
    if (!characterData) MissingReference("characterData");
    tweenMoveY(*backdrop, -height, T).setEasing(Ease::InOutSine).onComplete([backdrop, backdropHeight, T] {
      tweenMoveY(*backdrop, backdropHeight, T - 0.3f).setEasing(Ease::InOutSine);
    });
  }
}

// ------------------------------------------------------------------ ground contact and bounce

void PlayerController::onContact(GameObject& other) {
  if (other.compareTag("Ground") && canTouchGround && !isPlayerDead) {
    // Ground contact ends the chain of pads, so the next pad counts as the first one for the
    // camera widening.
    touchTimes = 0;
    const Vec3 p = transform().position();
    Clone(groundParticle, {p.x, 0.3f, p.z}, transform().rotation());
    TouchGround();
  } else if (other.compareTag("SeaGround") && canTouchGround && !isPlayerDead) {
    touchTimes = 0;
    TouchGround();
  }
  // Cleared after TouchGround, which still needs the flag to choose the angle of the bounce.
  // Contact with an object of another tag ends the dive too.
  isDiving = false;
}

void PlayerController::TouchGround() {
  // One landing can report several contacts. The flag drops the ones that follow within 0.02 s,
  // which would otherwise cut speed and rebound again.
  canTouchGround = false;
  Schedule(0.02f, [this] { canTouchGround = true; });
  canDive = true;
  if (RigidBody* b = rb.get()) {
    // Uses the stored speed, not the body's own, which the impact may already have changed. From
    // 10 m/s the character leaves at 8; FlightPitchStep then stores that, so the next bounce gives
    // 6.4 if nothing else alters it.
    b->setVelocity({horizontalSpeed * 0.8f, 0.0f, 0.0f});
    b->addForce({0.0f, groundReboundForece, 0.0f}, ForceKind::Force);
  }
  // Lowered after use, so the first bounce gets the full force: after a pad the series is 400,
  // 320, 256.
  groundReboundForece = groundReboundForece * 0.8f;
  haptic(HapticTypes::Selection);
  killTweens(transform());
  endRotation = transform().eulerAngles();
  if (horizontalSpeed > 5.0f) {
    // Mirrors the pitch about 270 degrees (that is, -90), so a falling nose becomes a rising one:
    // 230 gives (270 - 230) + 270 = 310. A dive leaves at a fixed angle instead.
    const float a = isDiving ? -75.0f : (270.0f - endRotation.z) + 270.0f;
    transform().setEulerAngles({0.0f, 0.0f, a});
    // The short wait lets the rebound force turn into vertical speed, from which FlightPitchStep
    // takes its timing.
    Schedule(0.02f, [this] { FlightPitchStep(); });
  } else if (horizontalSpeed < 5.0f) {
    tweenRotate(transform(), {0.0f, 0.0f, -90.0f}, 0.1f).setEasing(Ease::InQuad);
  }
  comboNum = 0;
}

void PlayerController::FlightPitchStep() {
  RigidBody* b = rb.get();
  const Vec3 v = b ? b->velocity() : Vec3{};
  // Refreshes the speed that the next bounce starts from. Without a body it becomes zero.
  horizontalSpeed = v.x;
  // Time to the top of the arc; zero or negative once the character falls,
  // and then the first turn completes at its first update.
  const float d = v.y / kGravity;
  GameObject* me = &transform();
  tweenRotate(*me, {0.0f, 0.0f, -90.0f}, d).setEasing(Ease::InQuad).onComplete([me] {
    tweenRotate(*me, {0.0f, 0.0f, -115.0f}, 3.0f).setEasing(Ease::OutQuad);
  });
}

// Used after a pad; the delay is there for the same reason as in TouchGround, to read the speed
// after the push.
void PlayerController::FlyRoatate() {
  Schedule(0.02f, [this] { FlightPitchStep(); });
}

// ------------------------------------------------------------------ trigger props

void PlayerController::onTrigger(Component& otherCollider) {
  GameObject& trigger = otherCollider.gameObject();
  // The tagged trigger is a child of its prop. A trigger at the root gives a null prop, which the
  // handlers accept.
  GameObject* prop = trigger.parent();
  if (trigger.compareTag("Rebound") && !isPlayerDead && canRebound) {
    // Counted inside the tag tests, so a pad touched while canRebound is off does not count as
    // met.
    CountProp(prop);
    OnRebound(trigger, prop);
  }
  if (trigger.compareTag("Strike") && canStrike) {
    CountProp(prop);
    OnStrike(trigger, prop);
  }
  if (trigger.compareTag("Break") && !isPlayerDead) {
    CountProp(prop);
    OnBreak(trigger, prop);
  }
  if (trigger.compareTag("RoadTrigger")) OnRoadTrigger(prop);
  if (trigger.compareTag("RoadEnd") && !isPlayerDead) OnRoadEnd();
  if (trigger.compareTag("Sea")) OnSea();
  if (trigger.compareTag("Soft") && !isPlayerDead) {
    CountProp(prop);
    OnSoft(prop);
  }
}

void PlayerController::CountProp(const GameObject* prop) {
  static const std::string kUnnamed = "?";
  // A null prop is counted as "?". Once the reserved room is full, new kinds are left out while
  // the known ones go on counting.
  const std::string& kind = prop ? prop->name() : kUnnamed;
  for (auto& [name, n] : propsMet_)
    if (name == kind) {
      ++n;
      return;
    }
  // Room for every kind is kept from the first frame, and the kinds' names
  // are short: counting allocates nothing in flight.
  if (propsMet_.size() < propsMet_.capacity()) propsMet_.emplace_back(kind, 1);
}

void PlayerController::ScalePunch(GameObject* prop, Vec3 f) {
  if (!prop) return;
  // Read before the tween starts, as the second half returns to it. A prop of scale 2 with factors
  // 1.3, 1.3, 0.7 goes to 2.6, 2.6, 1.4 and back, 0.3 s in all.
  const Vec3 originalScale = prop->lossyScale();
  GameObject* p = prop;
  tweenScale(*p, originalScale * f, 0.1f).onComplete([p, originalScale] { tweenScale(*p, originalScale, 0.2f); });
}

void PlayerController::ChildPop(GameObject* prop) {
  // The piece that pops is the third child, so props with fewer children are left alone. It
  // settles at scale 1, whatever it had before.
  if (!prop || prop->childCount() < 3) return;
  GameObject* c = prop->child(2);
  tweenScale(*c, {1.2f, 1.2f, 1.2f}, 0.2f).onComplete([c] { tweenScale(*c, {1.0f, 1.0f, 1.0f}, 0.1f); });
}

void PlayerController::OnRebound(GameObject& trigger, GameObject* prop) {
  RigidBody* b = rb.get();
  // Both kinds of prop are off for 0.5 s, so overlapping triggers do not act twice on one touch.
  canRebound = false;
  canStrike = false;
  if (b) {
    Vec3 v = b->velocity();
    // Clearing the vertical speed gives the same lift however fast the character was falling.
    b->setVelocity({v.x, 0.0f, 0.0f});
    b->addForce({0.0f, 660.0f, 0.0f}, ForceKind::Force);
  }
  // A pad restores the bounce strength that earlier ground contacts wore down.
  groundReboundForece = 400.0f;
  killTweens(transform());
  ScalePunch(prop, {1.3f, 1.3f, 0.7f});
  endRotation = transform().eulerAngles();
  const float v = b ? b->velocity().x : 0.0f;
  transform().setEulerAngles({0.0f, 0.0f, -75.0f});
  Clone(particle, transform().position(), transform().rotation());

  // Camera widening over a chain of pads.
  const std::int32_t t = touchTimes;
  // Stops at the limit instead of overflowing; t keeps the count from before this pad for the
  // choice below.
  touchTimes = t == std::numeric_limits<std::int32_t>::max() ? t : t + 1;
  if (canChangeCamField) {
    // The first pad of a chain (t = 0) widens the view to 60 and leaves the flag set, so the next
    // one can widen it to 80. That second step then blocks further changes until a timer lifts the
    // flag.
    if (t != 0) {
      ChangeFollowCamField(80.0f, 1.5f);
      canChangeCamField = false;
    } else {
      ChangeFollowCamField(60.0f, 1.5f);
    }
    Schedule(4.5f, [this] {
      touchTimes = 0;
      ChangeFollowCamField(50.0f, 2.0f);
    });
    // 4.5 s until the narrowing starts plus the 2 s it lasts: by then this pad's camera move is
    // over.
    Schedule(6.5f, [this] { canChangeCamField = true; });
  }
  Schedule(0.5f, [this] {
    canRebound = true;
    canStrike = true;
  });

  // The first pad ends the launch phase: the forward speed becomes 15 whatever it was, and the
  // backdrop goes, after the routine that moves it is stopped.
  if (isFirestFlying) {
    if (b) b->setVelocity({15.0f, 0.0f, 0.0f});
    stopRoutine("MoveFakeBackground");
    if (GameObject* bg = fakeBackground.get()) gameObject().scene().destroy(*bg);
  } else if (v < 20.0f) {
    if (b) b->setVelocity({v * 1.05f, 0.0f, 0.0f});
  }
  isFirestFlying = false;
  FlyRoatate();
  canDive = true;

  // The road segment with this pad may be removed before the 0.6 s are over, so the delayed step
  // holds weak handles and tests them.
  Ref<GameObject> trig(&trigger);
  Ref<GameObject> pr(prop);
  trigger.setActive(false);
  Schedule(0.6f, [trig, pr] {
    if (GameObject* p = pr.get())
      if (GameObject* c = p->child(1)) c->setActive(true);
    if (GameObject* g = trig.get()) g->setActive(true);
  });

  if (comboNum < std::numeric_limits<std::int32_t>::max()) ++comboNum;
  if (comboNum >= 2) {
    if (Text* txt = comboText.get()) txt->text = "Combo × " + intText(comboNum);
    if (GameObject* c = combo.get()) {
      tweenScale(*c, {1.2f, 1.2f, 1.2f}, 0.2f).onComplete([c] { tweenScale(*c, {1.0f, 1.0f, 1.0f}, 0.1f); });
      Ref<GameObject> cr(c);
      Schedule(0.6f, [cr] {
        // The label is hidden by shrinking it to nothing; the next pad of the combo scales it up
        // again.
        if (GameObject* g = cr.get()) tweenScale(*g, {0.0f, 0.0f, 0.0f}, 0.2f);
      });
    }
  }
  haptic(HapticTypes::Selection);
}

// Knocks the prop loose while the character's own velocity is left alone. Unlike a pad, the
// trigger is not switched on again here, so a prop is struck once.
void PlayerController::OnStrike(GameObject& trigger, GameObject* prop) {
  canRebound = false;
  canStrike = false;
  Clone(particle, transform().position(), transform().rotation());
  RigidBody* b = rb.get();
  const float v = b ? b->velocity().x : 0.0f;
  RigidBody* propBody = prop ? prop->getComponent<RigidBody>() : nullptr;
  // Gravity and the collider come on only now, so the prop starts to behave as a loose body at the
  // moment it is hit.
  if (propBody) propBody->setUseGravity(true);
  if (prop)
    if (BoxCollider* box = prop->getComponent<BoxCollider>()) box->setEnabled(true);
  ScalePunch(prop, {1.0f, 0.7f, 1.3f});
  // The push grows with the forward speed: at 10 m/s it is 600 forward, 600 up and 100 sideways.
  if (propBody) propBody->addForce({60.0f * v, 60.0f * v, 100.0f}, ForceKind::Force);
  Log::info("轻碰道具");
  trigger.setActive(false);
  haptic(HapticTypes::HeavyImpact);
  comboNum = 0;
  ChildPop(prop);
  Schedule(0.5f, [this] {
    canRebound = true;
    canStrike = true;
  });
}

void PlayerController::OnBreak(GameObject& /*trigger*/, GameObject* prop) {
  if (prop)
    if (GameObject* c = prop->child(0)) c->setActive(false);
  Clone(particle, transform().position(), transform().rotation());
  if (prop)
    if (Break* br = prop->getComponent<Break>()) br->BreakIntoPieces();
  if (GameObject* p = pen.get()) {
    // Taken out from its present parent before it shatters, so the pen's pieces do not depend on
    // the rig that Dead() is about to release.
    p->setParent(CharacterParent(), true);
    if (Break* br = p->getComponent<Break>()) br->BreakIntoPieces();
  }
  if (CapsuleCollider* cap = gameObject().getComponent<CapsuleCollider>()) cap->setEnabled(false);
  Dead();
  groundReboundForece = 0.0f;
}

void PlayerController::OnRoadTrigger(GameObject* prop) {
  Log::info("生成新路面");
  // Must be set before LayNextSegment, which places the new segment 100 m past roadNow.
  roadNow = prop;
  if (isFirestFlying) {
    const CharacterData* data = characterData.get();
    // Without character data the level comes from the saved settings. Levels 23 to 72 switch the
    // launch to the second template set; 22 and 73 keep the current one.
    const std::int32_t level = data ? data->elasticForceLevel : readKey(keys::ElasticForceLevelOnRoad);
    if (level >= 23 && level <= 72)
      if (GameObject* set = runwayAsset.get())
        if (GameObject* sets = set->parent())
          if (GameObject* level2 = sets->child(1)) runwayAsset = level2;
  }
  LayNextSegment(0);
}

void PlayerController::OnRoadEnd() {
  ProgressBar* bar = progressBar.get();
  if (!bar) {
    MissingReference("progressBar");
    return;
  }
  const float d = bar->currentLength;
  const int w = RoadEndWindow(d);
  // Three gates: the distance lies in a window, the last change is behind, and this window has not
  // been used yet. At 1000 m, for example, window 0 leads to level 2.
  if (w < 0 || !canChangeRoad || roadWindowChanged_[static_cast<std::size_t>(w)]) return;
  roadWindowChanged_[static_cast<std::size_t>(w)] = true;
  lastRoadWindow_ = w;
  const RoadEndRow row = kRoadEnds[w];
  ChangeRoad(row.level);
  Ref<ProgressBar> barRef(bar);
  // The same 0.3 s after which ChangeRoad swaps the templates, so the bar and the road change
  // together.
  Schedule(0.3f, [barRef, row] {
    if (ProgressBar* pb = barRef.get()) pb->ChangeSlider(row.level, row.levelLength);
  });
}

void PlayerController::OnSea() {
  const Vec3 p = transform().position();
  Clone(spray, {p.x, 0.35f, p.z}, Quat::identity());
}

void PlayerController::OnSoft(GameObject* prop) {
  killTweens(transform());
  ScalePunch(prop, {1.3f, 1.3f, 0.7f});
  Ref<GameObject> pr(prop);
  // By then the squeeze of the prop (0.1 s + 0.2 s) is over, so the pen is attached to a prop back
  // at its own scale.
  Schedule(0.3f, [this, pr] {
    GameObject* p = pen.get();
    if (p && pr) p->setParent(pr.get(), true);
  });
  ChildPop(prop);
  Dead();
}

// ------------------------------------------------------------------ road segments

void PlayerController::LayNextSegment(std::size_t removeIndex) {
  GameObject* set = runwayAsset.get();
  GameObject* now = roadNow.get();
  GameObject* parent = runwayParent.get();
  // Everything is checked before anything is laid, so a missing part leaves the road as it was,
  // with no segment removed.
  if (!set || !now || !parent || set->childCount() == 0) {
    MissingReference(!set ? "runwayAsset" : !now ? "roadNow" : !parent ? "runwayParent" : "a road template");
    return;
  }
  const int n = static_cast<int>(std::min<std::size_t>(set->childCount(), std::numeric_limits<int>::max()));
  const int i = random().range(0, n);
  GameObject& laid = gameObject().scene().instantiate(*set->child(static_cast<std::size_t>(i)), parent,
                                                      now->position() + Vec3{100.0f, 0.0f, 0.0f}, now->rotation());
  // A segment removed earlier in this frame (the road trigger's laying in the
  // frame of a swap) stays a child until the frame ends: the index counts only
  // the segments that stay, so that the swap takes the one ahead and never the
  // one under the pair. With too few laid segments the index would reach the
  // new one: it stays.
  GameObject* old = nullptr;
  // Counts down over the segments that stay. With A already leaving, then B, C and the new D,
  // index 1 skips A, passes B and picks C.
  std::size_t left = removeIndex;
  for (std::size_t c = 0; c < parent->childCount() && !old; ++c) {
    GameObject* g = parent->child(c);
    if (g && !g->destroyRequested() && left-- == 0) old = g;
  }
  if (old && old != &laid) gameObject().scene().destroy(*old);
}

void PlayerController::ChangeRoad(std::int32_t level) {
  // The change hides behind a white flash: it fades in until 0.3 s, the templates are swapped at
  // that moment, and from 0.6 s the new sky is set while the white fades out.
  const Vec3 p = transform().position();
  GameObject* white = Clone(whiteBG, {p.x - 220.0f, -2.4f, 9.5f}, Quat::identity());
  Ref<Material> childMat1;
  Ref<Material> childMat2;
  if (white) {
    if (GameObject* c0 = white->child(0))
      if (MeshRenderer* r = c0->getComponent<MeshRenderer>()) childMat1 = r->material();
    if (GameObject* c1 = white->child(1))
      if (MeshRenderer* r = c1->getComponent<MeshRenderer>()) childMat2 = r->material();
  }
  // Starts from the colour the material has at the time, so the same helper serves both
  // directions. A missing material is skipped.
  auto fade = [](Ref<Material> m, Color to) {
    if (!m) return;
    tweens().to([m] { return m ? m->color : Color{}; },
                [m](Color c) {
                  if (Material* mm = m.get()) mm->color = c;
                },
                to, 0.3f);
  };
  fade(childMat1, {1.0f, 1.0f, 1.0f, 1.0f});
  fade(childMat2, {1.0f, 1.0f, 1.0f, 1.0f});
  Schedule(0.3f, [this, level] {
    GameObject* set = runwayAsset.get();
    GameObject* sets = set ? set->parent() : nullptr;
    // Levels count from 1 and children from 0, so level 2 takes the second template set.
    GameObject* next = sets && level >= 1 ? sets->child(static_cast<std::size_t>(level - 1)) : nullptr;
    if (!next) {
      MissingReference("the road template set of the new level");
      return;
    }
    runwayAsset = next;
    // Index 1 removes the segment already laid ahead, whose place the one in the new style takes;
    // index 0 would remove the one under the pair.
    LayNextSegment(1);
  });
  Schedule(0.6f, [this, level, childMat1, childMat2, fade] {
    fade(childMat1, {1.0f, 1.0f, 1.0f, 0.0f});
    fade(childMat2, {1.0f, 1.0f, 1.0f, 0.0f});
    // A level without a sky, or with its entry left empty, keeps the sky it has.
    Material* sky = level >= 1 && static_cast<std::size_t>(level) <= skyboxMat.size()
                        ? skyboxMat[static_cast<std::size_t>(level - 1)]
                        : nullptr;
    if (sky) {
      gameObject().scene().setSkybox(sky);
      // Kept in step with the scene's sky, because the rotation and the exposure fades act on this
      // handle.
      nowSkyboxMat = sky;
    } else {
      MissingReference("the sky material of the new level");
    }
  });
  // Cleared at once, not in the delayed steps, so another road end met during the flash changes
  // nothing. onFrame sets it again once the distance has left the window.
  canChangeRoad = false;
}

// ------------------------------------------------------------------ cameras and backdrop

void PlayerController::ChangeCamFollowOffset(float value, float time) {
  Ref<VirtualCamera> cam = camTransposer;
  if (!cam) {
    MissingReference("firstFlyCam");
    return;
  }
  // The tween starts from the offset the camera has now, so the way back from -55 joins on without
  // a jump.
  tweens().to([cam] { return cam ? cam->followStage().followOffset.z : 0.0f; },
              [cam](float z) {
                if (VirtualCamera* c = cam.get()) c->followStage().followOffset.z = z;
              },
              value, time);
}

void PlayerController::ChangeFollowCamField(float value, float time) {
  // Widening and narrowing can overlap in a chain of pads. Ending the earlier tween first keeps
  // two of them from writing the angle at once.
  tweens().kill(fieldOfViewTween_);
  Ref<VirtualCamera> cam = followCam;
  if (!cam) {
    MissingReference("followCam");
    return;
  }
  fieldOfViewTween_ = tweens()
                          .to([cam] { return cam ? cam->fieldOfView : 0.0f; },
                              [cam](float f) {
                                if (VirtualCamera* c = cam.get()) c->fieldOfView = f;
                              },
                              value, time)
                          .id();
}

Routine PlayerController::IECamFollowPoint() {
  for (;;) {
    GameObject* point = camFollowPoint.get();
    GameObject* root = manRoot.get();
    // Only X follows the man; height and depth are fixed, so the view does not bob with his body.
    if (point && root) point->setPosition({root->position().x, camHeight, 1.77f});
    co_await NextFrame{};
  }
}

Routine PlayerController::MoveFakeBackground() {
  for (;;) {
    if (GameObject* bg = fakeBackground.get()) {
      const Vec3 p = bg->position();
      // Y is passed through unchanged because the launch tweens move it at the same time.
      bg->setPosition({transform().position().x + 15.0f, p.y, p.z});
    }
    co_await NextFrame{};
  }
}

// ------------------------------------------------------------------ end of run

void PlayerController::Dead() {
  // Stops the character's own body in place, since from here on the rag-dolls carry the motion.
  if (RigidBody* b = rb.get()) {
    b->setUseGravity(false);
    b->setVelocity({0.0f, 0.0f, 0.0f});
  }
  haptic(HapticTypes::HeavyImpact);
  // Blocks ground bounces, pads, breaks, soft props and road ends for the rest of the run.
  isPlayerDead = true;
  if (Ragdoll* w = womanPuppet.get()) w->setState(Ragdoll::State::Dead);
  if (Ragdoll* m = manPuppet.get()) m->setState(Ragdoll::State::Dead);
  GameObject* home = CharacterParent();
  for (Ragdoll* r : {womanPuppet.get(), manPuppet.get()})
    if (r)
      if (GameObject* rig = r->gameObject().parent()) rig->setParent(home, true);
  canDive = false;
  comboNum = 0;
  ShowDeadPanel();
  ChangeFollowCamField(50.0f, 1.0f);
}

void PlayerController::ShowDeadPanel() {
  // The distance is read after the wait, not when the run ends. The panel appears even if the bar
  // or the data is missing; just the money is then left unset. A run of 1500 m pays 1485.
  Schedule(3.0f, [this] {
    if (GameObject* panel = resultPanel.get()) panel->setActive(true);
    ProgressBar* bar = progressBar.get();
    CharacterData* data = characterData.get();
    if (!bar || !data) {
      MissingReference(!bar ? "progressBar" : "characterData");
      return;
    }
    data->resultMoney = MoneyForLength(bar->currentLength);
    if (Text* t = resultMoneyText.get()) t->text = intText(data->resultMoney);
  });
}

}  // namespace sf::game
