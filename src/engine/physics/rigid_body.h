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
// its object off takes it out of the world at the next step. The shape's
// figures are set through the setters, which tell the world: a collider that
// nothing changed and whose object did not move costs the step nothing.
class Collider : public Component {
 public:
  float friction = 0.6f;    // combined with the other side's by the average
  float bounciness = 0.0f;  // combined with the other side's by the average

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  // In the object's own axes, scaled with it.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);

  void onCreate() override;
  void onDestroy() override;
  void objectChanged(bool makeUp) override;
  void dumpState(nlohmann::json& out) const override;
  // Changes whenever a setter changes the shape's figures.
  std::uint32_t shapeVersion() const { return shapeVersion_; }

 protected:
  void baseFields(FieldVisitor& v);
  // Tells the world that the shape's figures changed.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{};
  std::uint32_t shapeVersion_ = 0;
  void* record_ = nullptr;  // the world's bookkeeping for this collider
};

class BoxCollider final : public Collider {
 public:
  Vec3 size() const { return size_; }
  void setSize(Vec3 size);
  void fields(FieldVisitor& v) override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  void fields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  // The axis: 0 X, 1 Y, 2 Z.
  std::int32_t direction() const { return direction_; }
  void setDirection(std::int32_t direction);
  void fields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  std::int32_t direction_ = 1;
};

// A mesh collider of one of the simple shapes ("box", "sphere", "capsule",
// "cylinder", "cone", "plane", "quad"); convex hulls are enough for the game.
class MeshCollider final : public Collider {
 public:
  bool convex = true;
  const std::string& mesh() const { return mesh_; }
  void setMesh(std::string mesh);
  void fields(FieldVisitor& v) override;

 private:
  std::string mesh_ = "box";
};

void registerPhysicsComponents();

}  // namespace sf
