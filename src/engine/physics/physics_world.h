#pragma once
// The physics world: one Bullet dynamics world per scene load, stepped by the
// frame loop at the fixed physics step. Rigid bodies and colliders register
// themselves on creation; each step then catches up with the scene:
//
//  1. the world notices new, removed, switched-off and reshaped colliders (those
//     the scene and their setters told of a change since the last step) and
//     changed body settings (mass, drag, gravity, kinematic flag...);
//  2. bodies whose objects were moved by game code are moved (kinematic
//     bodies follow their objects at every step);
//  3. continuous forces added since the last step change each velocity by
//     force * step / mass, once;
//  4. one Bullet step of exactly the fixed step;
//  5. moving bodies write their poses back to their objects;
//  6. contacts and trigger overlaps that began in this step are delivered,
//     in the order of the colliders' creation (docs/physics.md).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"

namespace sf {

class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world installed in the current engine, or nullptr.
  static PhysicsWorld* current();

  void fixedStep(float step) override;
  void sceneUnloading() override;

  // --- Called by the components ---
  void addBody(RigidBody& body);
  void removeBody(RigidBody& body);
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void applyKinematic(RigidBody& body);
  void applyGravity(RigidBody& body);
  void setVelocity(RigidBody& body, Vec3 v);
  void setAngularVelocity(RigidBody& body, Vec3 w);
  Vec3 velocity(const RigidBody& body) const;
  Vec3 angularVelocity(const RigidBody& body) const;
  bool isSleeping(const RigidBody& body) const;
  void wakeUp(RigidBody& body);
  // A collider's object moved (makeUp false) or its make-up or shape changed
  // (Collider::objectChanged): the next step looks at it again.
  void colliderChanged(Collider& collider, bool makeUp);
  // Whether the collider takes part in the world right now (after the last step).
  bool isInWorld(const Collider& collider) const;

  // --- Joints (rag-dolls) ---
  // A cone-twist joint between two bodies at a world point, the cone's axis
  // along `axis` (world). Limits in degrees. Collisions between the two
  // bodies are off while joined. Returns a handle for removeJoint.
  std::uint64_t addJoint(RigidBody& a, RigidBody& b, Vec3 worldPivot, Vec3 axis, float swingDegrees,
                         float twistDegrees);
  void removeJoint(std::uint64_t handle);
  std::size_t jointCount() const;

  // Where the steps' time goes, once switched on (the benchmarks): inside
  // Bullet's own step, and in the rest of ours (sync, forces, write-back,
  // contact events).
  struct StepProfile {
    double bulletSeconds = 0.0;
    double ownSeconds = 0.0;
    std::uint64_t steps = 0;
  };
  void setProfiling(bool on);
  StepProfile profile() const;

  // Bullet's own way of refreshing every object's box at every step, which
  // the step otherwise leaves out for colliders that did not move; for tests
  // that check both ways play the same to the bit.
  void setRefreshEveryBox(bool on);
  // The step looks at every collider, told of a change or not; for tests
  // that check that the colliders told of changes are all that change.
  void setLookAtEveryCollider(bool on);
  // The broadphase's trees are rebuilt in another shape before every step;
  // for tests that check that the trees' shape (which any collider added
  // anywhere changes) changes nothing in a run.
  void setTreesReshapedEveryStep(bool on);

  // Counters for tests and the benchmark.
  std::uint64_t stepCount() const;
  std::size_t bodyCount() const;      // bodies in the world
  std::size_t colliderCount() const;  // colliders in the world

 private:
  friend PhysicsWorld& installPhysics(Engine& engine);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Installs a PhysicsWorld into the engine (owned by the engine).
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace sf
