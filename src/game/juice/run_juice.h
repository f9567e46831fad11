#pragma once
// The look of a run's hard moments, on top of what the run shows: the
// camera knocked by a hard landing or hit (harder for a harder one), dust
// thrown up where the pair lands, a trail behind them at high speed, and
// the pair squashed at each landing and springing back. All of it is
// picture only: it moves no body, no collider and nothing the run reads
// (the pair's pieces it squashes carry no collider; the camera's knock
// moves only the main camera's picture).
//
// On the object tagged "Player", after its PlayerController.

#include <cstddef>
#include <vector>

#include "engine/core/scene.h"
#include "engine/particles/particle_system.h"

namespace sf::game {

class PlayerController;

class RunJuice final : public Component {
 public:
  static constexpr float kShakeFromSpeed = 8.0f;    // m/s downward: softer landings do not shake
  static constexpr float kShakePerSpeed = 0.02f;    // metres of knock per m/s above that
  static constexpr float kHitShake = 0.25f;         // metres: a strike target or a crate
  static constexpr float kTrailSpeed = 28.0f;       // m/s: the trail shows above this speed
  static constexpr float kSquashTime = 0.3f;        // s: a landing's squash and spring back
  static constexpr float kSquashMax = 0.35f;        // the deepest squash (share of the height)
  static constexpr float kSquashPerSpeed = 0.015f;  // share per m/s downward

  Ref<ParticleSystem> dust;   // a burst, moved to each landing; its burstCount is set by the landing
  Ref<ParticleSystem> trail;  // looping, kept on the pair while they are fast

  void fields(FieldVisitor& v) override;
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onContact(GameObject& other) override;
  void onTrigger(Component& otherCollider) override;

  // The camera's knock for a landing at `speed` m/s downward (0: none).
  static float LandingShake(float speed);
  // The pair's height scale `t` seconds into a squash of depth `depth`:
  // squashed at the landing, stretched past 1 halfway, 1 again by kSquashTime.
  static float SquashHeight(float depth, float t);

 private:
  void knock(float metres);
  void applySquash();

  Ref<PlayerController> player_;
  struct Piece {
    Ref<GameObject> object;
    Vec3 scale;  // its own scale, restored after each squash
  };
  std::vector<Piece> pieces_;
  bool launched_ = false;
  bool canTouchGround_ = true;
  bool canStrike_ = true;
  bool dead_ = false;
  Vec3 velocity_{};
  float squashDepth_ = 0.0f;
  float squashAge_ = kSquashTime;
};

}  // namespace sf::game
