/*
 * Turns the run's events into camera knocks, dust, a trail and a squash of the meshes. onFrame
 * copies the PlayerController's flags and the body's velocity, and onContact and onTrigger judge
 * an event by those copies, so a reaction uses the state last seen before it. A landing sets
 * squashDepth_ and zeroes squashAge_; onFrame then plays the squash out through applySquash.
 */
#include "game/juice/run_juice.h"

#include <algorithm>
#include <cmath>

#include "engine/base/stable_math.h"
#include "engine/camera/camera_system.h"
#include "engine/core/time.h"
#include "engine/core/ui.h"
#include "engine/physics/rigid_body.h"
#include "game/run/player_controller.h"

namespace sf::game {

void RunJuice::fields(FieldVisitor& v) {
  field(v, "dust", dust);
  field(v, "trail", trail);
}

float RunJuice::LandingShake(float speed) {
  // The negated test also turns a NaN speed into no shake. A landing at 18 m/s gives (18 - 8) *
  // 0.02 = 0.2 m, if kMaxImpulse allows it.
  if (!(speed > kShakeFromSpeed)) return 0.0f;
  return std::min(VirtualCamera::kMaxImpulse, (speed - kShakeFromSpeed) * kShakePerSpeed);
}

float RunJuice::SquashHeight(float depth, float t) {
  if (!(t >= 0.0f) || t >= kSquashTime || !(depth > 0.0f)) return 1.0f;
  // A cosine that dies away: -depth at the landing, about +depth/2 halfway.
  const float u = t / kSquashTime;
  // With depth 0.2 the height is 0.8 at t = 0 and 1 + 0.2 * 0.5 = 1.1 at t = 0.15.
  return 1.0f - depth * stable::cos(2.0f * kPi * u) * (1.0f - u);
}

void RunJuice::onCreate() {
  // The pair's pieces, found while the scene loads (a frame takes no
  // memory): the outlined meshes under the player that carry no collider
  // (the bones under them keep their shapes).
  for (MeshRenderer* r : gameObject().getComponentsInChildren<MeshRenderer>(true)) {
    GameObject& g = r->gameObject();
    if (r->outline && !g.getComponent<Collider>()) pieces_.push_back({Ref<GameObject>(&g), g.localScale()});
  }
}

void RunJuice::onFirstFrame() {
  player_ = gameObject().getComponent<PlayerController>();
  if (PlayerController* p = player_.get()) {
    canTouchGround_ = p->canTouchGround;
    canStrike_ = p->canStrike;
    dead_ = p->isPlayerDead;
  }
}

void RunJuice::knock(float metres) {
  CameraSystem* cams = CameraSystem::current();
  if (VirtualCamera* live = cams ? cams->live() : nullptr) live->addImpulse(metres);
}

void RunJuice::applySquash() {
  const float h = SquashHeight(squashDepth_, squashAge_);
  // The volume kept: the width grows as the height shrinks.
  const float w = 1.0f / std::sqrt(std::max(0.2f, h));
  for (const Piece& piece : pieces_)
    if (GameObject* g = piece.object.get()) g->setLocalScale({piece.scale.x * w, piece.scale.y * h, piece.scale.z * w});
}

void RunJuice::onFrame() {
  PlayerController* p = player_.get();
  RigidBody* body = p ? p->rb.get() : nullptr;
  if (body && body->useGravity) launched_ = true;
  if (p) {
    canTouchGround_ = p->canTouchGround;
    canStrike_ = p->canStrike;
    dead_ = p->isPlayerDead;
  }
  if (body) velocity_ = body->velocity();
  // The trail follows the pair while they are fast.
  if (ParticleSystem* t = trail.get()) {
    const bool fast = launched_ && velocity_.length() > kTrailSpeed;
    t->transform().setPosition(transform().position());
    if (fast && !t->isPlaying()) t->play();
    if (!fast && t->isPlaying()) t->stop();
  }
  // The frame that carries the age past kSquashTime still applies the squash; SquashHeight is then
  // 1, which puts the pieces back to their own scale.
  if (squashAge_ < kSquashTime) {
    squashAge_ += time().deltaTime;
    applySquash();
  }
}

void RunJuice::onContact(GameObject& other) {
  const bool ground = other.compareTag("Ground") || other.compareTag("SeaGround");
  if (!ground || !launched_ || !canTouchGround_ || dead_) return;
  // Cleared here so that a second ground contact before the next onFrame does nothing; onFrame
  // copies the player's flag again.
  canTouchGround_ = false;
  const float down = std::max(0.0f, -velocity_.y);
  knock(LandingShake(down));
  if (ParticleSystem* d = dust.get(); d && other.compareTag("Ground")) {
    const Vec3 at = transform().position();
    d->transform().setPosition({at.x, 0.3f, at.z});
    d->burstCount = std::clamp(static_cast<int>(6.0f + down * 1.2f), 6, 40);
    d->startSpeed = std::clamp(2.0f + down * 0.15f, 2.0f, 6.0f);
    d->play();
  }
  // At 10 m/s the depth is 0.15; the softest landing still gets 0.08, and the cap is reached at
  // about 23.3 m/s.
  squashDepth_ = std::clamp(down * kSquashPerSpeed, 0.08f, kSquashMax);
  squashAge_ = 0.0f;
  applySquash();
}

void RunJuice::onTrigger(Component& otherCollider) {
  GameObject& t = otherCollider.gameObject();
  if (t.compareTag("Strike") && canStrike_) {
    canStrike_ = false;
    knock(kHitShake);
  }
  if (t.compareTag("Break") && !dead_) knock(kHitShake);
  // Read after the crate test, so a crate hit that kills still knocks, while later triggers before
  // the next frame see the death.
  if (PlayerController* p = player_.get()) dead_ = p->isPlayerDead;
}

}  // namespace sf::game
