/*
 * Connects the rigid body and collider components to the physics world that holds them. onCreate
 * hands a component to the current world, if there is one; later calls find their world through
 * record_ and pass the component itself along. Without a world, velocities live in the loose
 * members and other settings just stay in their fields. Collider setters store the new figure and
 * end in shapeChanged(), which raises the shape version and then tells the world.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace sf {

namespace {

bool finiteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns true when the caller must drop the value, so one NaN or infinite component leaves the
// old state untouched.
bool rejectNonFinite(const Component& c, Vec3 v, const char* what) {
  if (finiteVec(v)) return false;
  Log::error("RigidBody on \"" + c.gameObject().path() + "\": " + what + " is not a finite vector; ignored");
  return true;
}

// Adding 0.0f turns a negative zero into plain zero, so equal states dump as equal text.
nlohmann::json vecJson(Vec3 v) { return nlohmann::json::array({v.x + 0.0f, v.y + 0.0f, v.z + 0.0f}); }

}  // namespace

// ------------------------------------------------------------------ RigidBody

Vec3 RigidBody::velocity() const {
  if (auto* w = physics_detail::worldOf(record_)) return w->velocity(*this);
  return looseVelocity_;
}

void RigidBody::setVelocity(Vec3 v) {
  if (rejectNonFinite(*this, v, "a velocity")) return;
  if (auto* w = physics_detail::worldOf(record_)) w->setVelocity(*this, v);
  else looseVelocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
  if (auto* w = physics_detail::worldOf(record_)) return w->angularVelocity(*this);
  return looseAngularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 v) {
  if (rejectNonFinite(*this, v, "an angular velocity")) return;
  if (auto* w = physics_detail::worldOf(record_)) w->setAngularVelocity(*this, v);
  else looseAngularVelocity_ = v;
}

// Force and Acceleration add up in pendingForce_ for the next step, while the other two change the
// velocity now. With mass 2 and a force of 10 along X, Impulse adds 5 to the velocity,
// VelocityChange adds 10, and Acceleration queues 20.
void RigidBody::addForce(Vec3 force, ForceKind mode) {
  if (rejectNonFinite(*this, force, "a force")) return;
  if (isKinematic) return;  // forces do not move kinematic bodies
  // A zero, negative or non-finite mass counts as 1, which keeps the division below finite for
  // ordinary forces.
  float m = std::isfinite(mass) && mass > 0.0f ? mass : 1.0f;
  switch (mode) {
    case ForceKind::Force:
      pendingForce_ += force;
      break;
    case ForceKind::Acceleration:
      pendingForce_ += force * m;
      break;
    case ForceKind::Impulse:
      // Going through setVelocity also serves a body without a world, and refuses a sum that has
      // overflowed.
      setVelocity(velocity() + force / m);
      break;
    case ForceKind::VelocityChange:
      setVelocity(velocity() + force);
      break;
  }
  wakeUp();
}

void RigidBody::setUseGravity(bool on) {
  useGravity = on;
  if (auto* w = physics_detail::worldOf(record_)) w->applyGravity(*this);
}

void RigidBody::setKinematic(bool kinematic) {
  // The field is set first because applyKinematic receives only the component, not the new value.
  isKinematic = kinematic;
  if (auto* w = physics_detail::worldOf(record_)) w->applyKinematic(*this);
}

bool RigidBody::isSleeping() const {
  auto* w = physics_detail::worldOf(record_);
  // A body that no world holds counts as awake.
  return w && w->isSleeping(*this);
}

void RigidBody::wakeUp() {
  if (auto* w = physics_detail::worldOf(record_)) w->wakeUp(*this);
}

void RigidBody::fields(FieldVisitor& v) {
  field(v, "mass", mass);
  field(v, "drag", drag);
  field(v, "angularDrag", angularDrag);
  field(v, "useGravity", useGravity);
  field(v, "isKinematic", isKinematic);
  field(v, "freezeRotation", freezeRotation);
  field(v, "continuousCollision", continuousCollision);
  field(v, "sleepVelocity", sleepVelocity);
  field(v, "sleepAngularVelocity", sleepAngularVelocity);
  field(v, "sleepTime", sleepTime);
}

void RigidBody::dumpState(nlohmann::json& out) const {
  out["velocity"] = vecJson(velocity());
  out["useGravity"] = useGravity;
  out["isKinematic"] = isKinematic;
  out["sleeping"] = isSleeping();
}

void RigidBody::onCreate() {
  if (auto* w = PhysicsWorld::current()) w->addBody(*this);
}

void RigidBody::onDestroy() {
  // Asks the record rather than PhysicsWorld::current(), so the body leaves the world that holds
  // it even if another has become current.
  if (auto* w = physics_detail::worldOf(record_)) w->removeBody(*this);
}

// ------------------------------------------------------------------- Colliders

void Collider::onCreate() {
  if (auto* w = PhysicsWorld::current()) {
    w->addCollider(*this);
    watchObject(true);
  }
}

void Collider::onDestroy() {
  // Watching stops before the removal, the reverse of the order in onCreate.
  watchObject(false);
  if (auto* w = physics_detail::worldOf(record_)) w->removeCollider(*this);
}

void Collider::objectChanged(bool makeUp) {
  if (auto* w = physics_detail::worldOf(record_)) w->colliderChanged(*this, makeUp);
}

void Collider::shapeChanged() {
  // Counts even without a world, and also when a setter is given the value already held, since the
  // setters do not compare.
  ++shapeVersion_;
  objectChanged(true);
}

void Collider::setTrigger(bool trigger) {
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(Vec3 center) {
  center_ = center;
  shapeChanged();
}

void Collider::dumpState(nlohmann::json& out) const {
  auto* w = physics_detail::worldOf(record_);
  out["inWorld"] = w && w->isInWorld(*this);
}

// Shared by the concrete colliders, whose fields() call it first. The members are visited
// directly, so shapeChanged() does not run here.
void Collider::baseFields(FieldVisitor& v) {
  field(v, "isTrigger", isTrigger_);
  field(v, "friction", friction);
  field(v, "bounciness", bounciness);
  field(v, "center", center_);
}

void BoxCollider::setSize(Vec3 size) {
  size_ = size;
  shapeChanged();
}

void BoxCollider::fields(FieldVisitor& v) {
  baseFields(v);
  field(v, "size", size_);
}

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void SphereCollider::fields(FieldVisitor& v) {
  baseFields(v);
  field(v, "radius", radius_);
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  shapeChanged();
}

void CapsuleCollider::setDirection(std::int32_t direction) {
  direction_ = direction;
  shapeChanged();
}

void CapsuleCollider::fields(FieldVisitor& v) {
  baseFields(v);
  field(v, "radius", radius_);
  field(v, "height", height_);
  field(v, "direction", direction_);
}

void MeshCollider::setMesh(std::string mesh) {
  mesh_ = std::move(mesh);
  shapeChanged();
}

void MeshCollider::fields(FieldVisitor& v) {
  baseFields(v);
  field(v, "mesh", mesh_);
  field(v, "convex", convex);
}

}  // namespace sf
