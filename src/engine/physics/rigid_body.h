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
  float mass = 1.0f;  // kilograms; one that is not positive counts as 1, with one error line
  // Each step keeps 1 / (1 + drag * step) of the velocity (per second; 0: none).
  float drag = 0.0f;
  float angularDrag = 0.05f;  // the same for the turning speed
  bool useGravity = true;     // the scene's gravity (settings.gravity), metres per second squared
  // Follows its object's transform at every step and pushes dynamic bodies,
  // which never move it; forces and gravity do nothing to it.
  bool isKinematic = false;
  bool freezeRotation = false;       // never turns
  bool continuousCollision = false;  // swept against passing through thin colliders when fast
  // A body slower than these (metres and radians per second) for
  // `sleepTime` seconds goes to sleep; a sleeping body reports a velocity of
  // exactly zero. Sleep times above two seconds count as two.
  float sleepVelocity = 0.8f;
  float sleepAngularVelocity = 1.0f;
  float sleepTime = 2.0f;

  // Metres per second, world axes; exactly (0, 0, 0) while the body sleeps.
  // Set ones wake the body; while no world holds it they are kept for it. A
  // velocity or force that is not finite is refused (one error line).
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  // Radians per second about the world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  // Newtons for Force, newton-seconds for Impulse (see ForceKind).
  void addForce(Vec3 force, ForceKind mode = ForceKind::Force);
  void setUseGravity(bool on);
  // From kinematic to dynamic the body starts where its object is, with the
  // velocity it was moved with (a rag-doll going limp flies on).
  void setKinematic(bool kinematic);
  // In the world and asleep.
  bool isSleeping() const;
  // Wakes a dynamic body; a kinematic one is left as it is.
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

// The setters of the shapes' figures take metres before the object's scale
// (its world scale, taken at each step). Bullet is given each scaled figure's
// size, at least a millimetre (a millimetre for one that is not a number).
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
  // Scaled by the object's largest scale.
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
  // End to end, the caps included (a height below two radii is a sphere);
  // scaled along the axis, the radius by the larger scale across it.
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
// Another name is one error line and a unit box.
class MeshCollider final : public Collider {
 public:
  bool convex = true;  // read from the scene; every mesh collider is a convex hull
  const std::string& mesh() const { return mesh_; }
  void setMesh(std::string mesh);
  void fields(FieldVisitor& v) override;

 private:
  std::string mesh_ = "box";
};

void registerPhysicsComponents();

}  // namespace sf
