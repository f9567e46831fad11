#pragma once
// Rigid bodies and colliders as components, on Bullet. Units: metres,
// kilograms, seconds; +Y is up. The body of an object is created when the
// object is first active; game code that moves the object's transform moves
// the body (the physics notices at the next step).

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

  // Engine side: the body behind this component (nullptr before creation).
  void* nativeBody() const { return body_; }

 private:
  friend class PhysicsWorld;
  void* body_ = nullptr;
  Vec3 pendingForce_{};
  Vec3 pendingVelocity_{};
  bool hasPendingVelocity_ = false;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  float friction = 0.6f;
  float bounciness = 0.0f;
  Vec3 center{};

  void onCreate() override;
  void onDestroy() override;

 protected:
  void baseFields(FieldVisitor& v);

 private:
  friend class PhysicsWorld;
  void* shape_ = nullptr;
  void* object_ = nullptr;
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
