#pragma once
// Rigid bodies and colliders as components, on Bullet. Units: metres,
// kilograms, seconds; +Y is up. The body of an object is created when the
// object is first active; game code that moves the object's transform moves
// the body (the physics notices at the next step). docs/physics.md tells the
// whole story: the step, sleeping, which collider belongs to which body, and
// the order of contact and trigger events.

#include <string>

#include "engine/core/scene.h"

namespace sf {

enum class ForceKind {
  Force,           // continuous force: velocity changes by F * step / mass at the next step, once
  Impulse,         // velocity changes by F / mass at once
  VelocityChange,  // velocity changes by F at once
  Acceleration,    // velocity changes by F * step at the next step, once
};

class RigidBody : public Component {
 public:
  // Designer fields.
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  bool continuousCollision = false;
  // A body slower than these (metres and radians per second) for
  // `sleepTime` seconds goes to sleep; a sleeping body reports a velocity of
  // exactly zero. Sleep times above two seconds count as two.
  float sleepVelocity = 0.8f;
  float sleepAngularVelocity = 1.0f;
  float sleepTime = 2.0f;

  // Exactly (0, 0, 0) while the body sleeps.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  void addForce(Vec3 force, ForceKind mode = ForceKind::Force);
  void setUseGravity(bool on);
  void setKinematic(bool kinematic);
  bool isSleeping() const;
  void wakeUp();

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;
  void onDestroy() override;

  // Engine side: the Bullet body behind this component (a btRigidBody;
  // nullptr while no physics world holds the component).
  void* nativeBody() const { return body_; }
  // The continuous force (and acceleration times mass) waiting for the next step.
  Vec3 pendingForce() const { return pendingForce_; }

 private:
  friend class PhysicsWorld;
  void* body_ = nullptr;    // btRigidBody
  void* record_ = nullptr;  // the world's bookkeeping for this body
  Vec3 pendingForce_{};
  // Values kept while no world holds the body.
  Vec3 looseVelocity_{};
  Vec3 looseAngularVelocity_{};
};

// A collider belongs to the nearest rigid body on its own object or above it;
// with none it is static. Switching the component off (setEnabled(false)) or
// its object off takes it out of the world at the next step.
class Collider : public Component {
 public:
  bool isTrigger = false;
  float friction = 0.6f;    // combined with the other side's by the average
  float bounciness = 0.0f;  // combined with the other side's by the average
  Vec3 center{};            // in the object's own axes, scaled with it

  void onCreate() override;
  void onDestroy() override;
  void dumpState(nlohmann::json& out) const override;

 protected:
  void baseFields(FieldVisitor& v);

 private:
  friend class PhysicsWorld;
  void* record_ = nullptr;  // the world's bookkeeping for this collider
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  void fields(FieldVisitor& v) override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  void fields(FieldVisitor& v) override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  std::int32_t direction = 1;  // axis: 0 X, 1 Y, 2 Z
  void fields(FieldVisitor& v) override;
};

// A mesh collider of one of the simple shapes ("box", "sphere", "capsule",
// "cylinder", "cone", "plane", "quad"); convex hulls are enough for the game.
class MeshCollider final : public Collider {
 public:
  std::string mesh = "box";
  bool convex = true;
  void fields(FieldVisitor& v) override;
};

void registerPhysicsComponents();

}  // namespace sf
