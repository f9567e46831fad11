// The public PhysicsWorld calls: the components' registration and setters,
// the joints, the counters, and the fixed step that runs the world's parts
// in order (world_impl.h names the files that hold them).

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "engine/base/block_pool.h"
#include "engine/physics/world_impl.h"

namespace sf {

using namespace physics_detail;

// ------------------------------------------------------------------ PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->newWorld();
  // Room for a busy step's contacts and events, so that steps allocate nothing.
  impl_->related.reserve(1024);
  // The records of a scene and of what its runs clone (road segments, effects).
  impl_->bodies.reserve(512);
  impl_->colliders.reserve(4096);
  impl_->touching.reserve(512);
  impl_->touchingNext.reserve(512);
  impl_->seen.reserve(2048);
  impl_->begins.reserve(256);
  impl_->targets.reserve(64);
  impl_->moving.reserve(256);
  impl_->movingTriggers.reserve(64);
  impl_->changed.reserve(1024);
  impl_->looking.reserve(1024);
  impl_->graveyard.reserve(64);
  impl_->joints.reserve(64);  // two rag dolls' joints
  // Bullet keeps this callback in one global, shared by every world in the process, and calls it
  // only for contacts where one of the objects has the custom material flag; addBody sets that
  // flag.
  gContactAddedCallback = &combineMaterials;
}

// Takes things down in the order they refer to each other: joints, bodies, colliders, and Bullet's
// world last. Clearing each component's record_ makes later calls on it fall back to its own loose
// values or do nothing.
PhysicsWorld::~PhysicsWorld() {
  Impl& w = *impl_;
  for (auto& j : w.joints)
    if (j->inWorld) w.bullet->world.removeConstraint(j->constraint.get());
  // A Bullet constraint holds references to its two bodies, so the joints must be gone before the
  // bodies are freed.
  w.joints.clear();
  for (auto& b : w.bodies) {
    w.removeFromWorld(*b);
    RigidBody& rb = *b->comp;
    // The velocities go back to the component: velocity() answers from them while there is no
    // record, and addBody starts a new body with them.
    rb.looseVelocity_ = fromBt(b->body->getLinearVelocity());
    rb.looseAngularVelocity_ = fromBt(b->body->getAngularVelocity());
    rb.body_ = nullptr;
    rb.record_ = nullptr;
  }
  for (auto& c : w.colliders) {
    // A record without a component was already detached by removeCollider and only waits to be
    // dropped.
    if (!c->comp) continue;
    w.removeFromWorld(*c);
    c->comp->record_ = nullptr;
  }
  w.bodies.clear();
  w.colliders.clear();
  w.bullet.reset();
}

PhysicsWorld* PhysicsWorld::current() {
  Engine* e = Engine::current();
  return e ? e->findSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::fixedStep(float step) {
  Impl& w = *impl_;
  // Written as a negated comparison so that NaN is turned away along with zero and negative steps;
  // infinity would pass it and is caught by isfinite. A refused step is not counted.
  if (!(step > 0.0f) || !std::isfinite(step)) return;
  using Clock = std::chrono::steady_clock;
  const auto t0 = w.profiling ? Clock::now() : Clock::time_point{};
  w.sync(step);
  w.applyForces(step);
  const auto t1 = w.profiling ? Clock::now() : Clock::time_point{};
  if (w.reshapeTrees) {
    // Another shape for the broadphase's trees, by turns built from the top
    // and from the bottom (tests: the shape must not change the run).
    for (btDbvt& tree : w.bullet->broadphase.m_sets) {
      if (w.steps % 2) tree.optimizeBottomUp();
      else tree.optimizeTopDown(3);
    }
  }
  // Frame time and substep are the same figure, so Bullet's time accumulator yields exactly one
  // substep and returns to zero: 0.02 in, 0.02 / 0.02 = 1 substep, nothing carried into the next
  // call.
  w.bullet->world.stepSimulation(step, 1, step);
  const auto t2 = w.profiling ? Clock::now() : Clock::time_point{};
  ++w.steps;
  w.hastenSleep();
  w.writeBack();
  // Comes after writeBack, so whoever receives a contact finds the objects at this step's poses.
  w.deliver(w.scan());
  if (w.sizePools) {
    // The scene's first step made its shapes, bodies and resting contacts.
    w.sizePools = false;
    reservePoolHeadroom();
  }
  if (w.profiling) {
    const auto t3 = Clock::now();
    // t1 is read before the trees are reshaped, so that test work counts as Bullet's time. With t0
    // to t3 at 0, 1, 4 and 6, Bullet gets 3 and our own parts 1 + 2 = 3.
    w.stepProfile.bulletSeconds += std::chrono::duration<double>(t2 - t1).count();
    w.stepProfile.ownSeconds += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
    ++w.stepProfile.steps;
  }
}

void PhysicsWorld::setProfiling(bool on) {
  impl_->profiling = on;
  // Cleared when switching off as well as on, so the figures must be read with profile() before
  // profiling is turned off.
  impl_->stepProfile = {};
}

PhysicsWorld::StepProfile PhysicsWorld::profile() const { return impl_->stepProfile; }

void PhysicsWorld::setRefreshEveryBox(bool on) {
  // Kept here as well as in the present Bullet world, because that world is replaced when a scene
  // unloads.
  impl_->refreshEveryBox = on;
  impl_->bullet->world.refreshEveryBox = on;
}

void PhysicsWorld::setLookAtEveryCollider(bool on) { impl_->lookAtEvery = on; }

void PhysicsWorld::setTreesReshapedEveryStep(bool on) { impl_->reshapeTrees = on; }

void PhysicsWorld::sceneUnloading() {
  // The next scene's world is made now, in the frame that loads the scene,
  // not at its first step (a frame without a step would leave that to the
  // next one, a frame of play); so is the blocks' room for its first step.
  impl_->resetWorld();
  impl_->freshWorld = true;
  impl_->resetPending = true;
  reservePoolHeadroom();
}

void PhysicsWorld::addBody(RigidBody& rb) {
  if (rb.record_) return;
  Impl& w = *impl_;
  auto rec = std::make_unique<BodyRec>();
  rec->world = this;
  rec->isBody = true;
  rec->comp = &rb;
  rec->seq = w.nextSeq++;
  // The body's shape is a compound from the start, still empty; the colliders it owns become its
  // children.
  rec->compound = std::make_unique<btCompoundShape>(true, 0);
  rec->children.reserve(8);
  // No motion state: poses pass through poseOf and writeBack instead. Mass and inertia of 1 only
  // serve to construct the body, until applyMass below.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, rec->compound.get(), btVector3(1, 1, 1));
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(rec.get());
  // Otherwise Bullet would overwrite the body's gravity with the world's when it is added; here
  // gravity is set for each body by applyBodyGravity.
  rec->body->setFlags(rec->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rec->body->setCollisionFlags(rec->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  rec->body->setWorldTransform(w.poseOf(rb.gameObject()));
  // Bullet derives a kinematic body's velocity from the gap between these two transforms. Left at
  // the origin, a body placed at x = 5 would seem to move at 5 / 0.02 = 250 units a second in a
  // step of 0.02.
  rec->body->setInterpolationWorldTransform(rec->body->getWorldTransform());
  rec->kinematic = rb.isKinematic;
  w.applyMass(*rec);
  rec->body->setLinearVelocity(bt(rb.looseVelocity_));
  rec->body->setAngularVelocity(bt(rb.looseAngularVelocity_));
  rb.body_ = rec->body.get();
  // The raw pointer stays good when the list grows, since only the unique_ptr moves and not the
  // record it owns.
  rb.record_ = rec.get();
  w.bodies.push_back(std::move(rec));
}

void PhysicsWorld::removeBody(RigidBody& rb) {
  Impl& w = *impl_;
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec || rec->world != this) return;
  w.removeFromWorld(*rec);
  // Joints to this body go with it, whichever end it is, because their constraints refer to the
  // btRigidBody freed at the end. Their handles then match nothing, and removeJoint ignores them.
  std::erase_if(w.joints, [&](auto& j) {
    if (j->a != rec && j->b != rec) return false;
    if (j->inWorld) w.bullet->world.removeConstraint(j->constraint.get());
    return true;
  });
  // Its colliders look for a new owner at the next step.
  for (ColliderRec* c : rec->children) {
    // Must happen before the record is erased: isInWorld follows owner for a child, and would read
    // a freed body.
    c->kind = Kind::None;
    c->owner = nullptr;
    c->shape.reset();
    w.noteChanged(*c, kRemade);
  }
  // The index stays put after a removal, because another entry takes the place: with [A, B, C] and
  // B detached at 1, C is now at 1.
  for (std::size_t i = 0; i < w.movingTriggers.size();) {
    ColliderRec* c = w.movingTriggers[i];
    if (c->owner != rec) {
      ++i;
      continue;
    }
    w.detach(*c);  // takes it off the list
    w.noteChanged(*c, kRemade);
  }
  rb.looseVelocity_ = fromBt(rec->body->getLinearVelocity());
  rb.looseAngularVelocity_ = fromBt(rec->body->getAngularVelocity());
  rb.body_ = nullptr;
  rb.record_ = nullptr;
  // Last, since everything above still reads rec, the velocities included.
  std::erase_if(w.bodies, [&](auto& b) { return b.get() == rec; });
}

void PhysicsWorld::addCollider(Collider& c) {
  if (c.record_) return;
  Impl& w = *impl_;
  auto rec = std::make_unique<ColliderRec>();
  rec->world = this;
  rec->isBody = false;
  rec->comp = &c;
  rec->seq = w.nextSeq++;
  rec->shapeType = Impl::shapeTypeOf(c);
  c.record_ = rec.get();
  // Only notes the collider; the next step looks at it and gives it its place in the world.
  w.noteChanged(*rec, kRemade);
  w.colliders.push_back(std::move(rec));
}

void PhysicsWorld::colliderChanged(Collider& c, bool makeUp) {
  auto* rec = static_cast<ColliderRec*>(c.record_);
  if (rec && rec->world == this) impl_->noteChanged(*rec, makeUp ? kRemade : kMoved);
}

void PhysicsWorld::removeCollider(Collider& c) {
  Impl& w = *impl_;
  auto* rec = static_cast<ColliderRec*>(c.record_);
  if (!rec || rec->world != this) return;
  w.detach(*rec);
  // The owner's compound still points at the shape until it is rebuilt.
  c.record_ = nullptr;
  // A null component marks the record as dead; the destructor and colliderCount skip such records.
  rec->comp = nullptr;
  // The record goes at the next step, with every other removed one.
  w.collidersRemoved = true;
}

void PhysicsWorld::applyKinematic(RigidBody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  Impl& w = *impl_;
  // Acts only on a real change, so setting the same value again does not move the body or touch
  // its state.
  if (rec->kinematic != rb.isKinematic) {
    w.setKinematicNow(*rec, rb.isKinematic);
    if (!rb.isKinematic) {
      // Starts from where its object is now.
      btTransform t = w.poseOf(rb.gameObject());
      rec->body->setWorldTransform(t);
      rec->body->setInterpolationWorldTransform(t);
      // Notes which transform version and parent the pose was taken from, to go with the transform
      // just set.
      rec->version = rb.gameObject().transformVersion();
      rec->parent = rb.gameObject().parent();
      rec->placed = rec->inWorld;
      rec->hasWritten = false;
    }
  }
}

void PhysicsWorld::applyGravity(RigidBody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  impl_->applyBodyGravity(*rec);
  // A sleeping body is not integrated, so one asleep in mid-air would hang there after gravity
  // came on. Switching gravity off needs no waking: a body at rest stays at rest.
  if (rb.useGravity && rec->inWorld && !rec->kinematic) rec->body->activate(true);
}

void PhysicsWorld::setVelocity(RigidBody& rb, Vec3 v) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  // Woken first, because Bullet does not move a sleeping body and velocity() reports zero for one
  // whatever it holds.
  rec->body->activate(true);
  rec->body->setLinearVelocity(bt(v));
}

void PhysicsWorld::setAngularVelocity(RigidBody& rb, Vec3 v) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  rec->body->activate(true);
  rec->body->setAngularVelocity(bt(v));
}

Vec3 PhysicsWorld::velocity(const RigidBody& rb) const {
  auto* rec = static_cast<const BodyRec*>(rb.record_);
  if (!rec) return rb.looseVelocity_;
  if (rec->body->getActivationState() == ISLAND_SLEEPING) return {};
  // + 0.0f turns a negative zero into zero.
  Vec3 v = fromBt(rec->body->getLinearVelocity());
  return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

Vec3 PhysicsWorld::angularVelocity(const RigidBody& rb) const {
  auto* rec = static_cast<const BodyRec*>(rb.record_);
  if (!rec) return rb.looseAngularVelocity_;
  if (rec->body->getActivationState() == ISLAND_SLEEPING) return {};
  Vec3 v = fromBt(rec->body->getAngularVelocity());
  return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

bool PhysicsWorld::isSleeping(const RigidBody& rb) const {
  auto* rec = static_cast<const BodyRec*>(rb.record_);
  return rec && rec->inWorld && rec->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeUp(RigidBody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  // The forced activate would wake a kinematic body too, hence the check.
  if (rec && !rec->kinematic) rec->body->activate(true);
}

bool PhysicsWorld::isInWorld(const Collider& c) const {
  auto* rec = static_cast<const ColliderRec*>(c.record_);
  if (!rec) return false;
  // A child collider has no place of its own in the world; it is there exactly when its owner's
  // body is.
  if (rec->kind == Kind::Child) return rec->owner && rec->owner->inWorld;
  return rec->inWorld;
}

std::uint64_t PhysicsWorld::addJoint(RigidBody& a, RigidBody& b, Vec3 pivot, Vec3 axis, float swing, float twist) {
  auto* ra = static_cast<BodyRec*>(a.record_);
  auto* rb = static_cast<BodyRec*>(b.record_);
  // 0 is the answer for a refused joint: a body without a record, a body joined to itself, or one
  // that belongs to another world.
  if (!ra || !rb || ra == rb || ra->world != this || rb->world != this) return 0;
  Impl& w = *impl_;
  // Frames from the objects' current poses: the cone's X axis along `axis`.
  Vec3 x = axis.normalized();
  // An axis that normalizes to zero has no direction, so up is used.
  if (x == Vec3{}) x = {0, 1, 0};
  // The helper must not be nearly parallel to x, or the cross product shrinks towards zero. For x
  // = (0, 1, 0) it is (1, 0, 0), giving z = (0, 0, -1) and y = (1, 0, 0). y is already of unit
  // length, as z and x are perpendicular unit vectors.
  Vec3 helper = std::fabs(x.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 z = cross(x, helper).normalized();
  Vec3 y = cross(z, x);
  // btMatrix3x3 takes its figures row by row, so the three axes stand as columns.
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btTransform jointWorld(basis, bt(pivot));
  // The same world frame seen from each body. With a at (1, 0, 0), unrotated, and the pivot at (1,
  // 2, 0), a's frame sits at (0, 2, 0).
  btTransform ta = w.poseOf(a.gameObject()).inverse() * jointWorld;
  btTransform tb = w.poseOf(b.gameObject()).inverse() * jointWorld;
  auto j = std::make_unique<JointRec>();
  j->id = w.nextJoint++;
  j->a = ra;
  j->b = rb;
  j->constraint = std::make_unique<btConeTwistConstraint>(*ra->body, *rb->body, ta, tb);
  // A limit that is not finite becomes 0, since clamp would let NaN through; others are held to 0
  // to 180 degrees, so 200 becomes 180, about 3.14 radians. The swing applies to both directions
  // of the cone.
  float s = std::isfinite(swing) ? std::clamp(swing, 0.0f, 180.0f) * kDeg2Rad : 0.0f;
  float t = std::isfinite(twist) ? std::clamp(twist, 0.0f, 180.0f) * kDeg2Rad : 0.0f;
  j->constraint->setLimit(s, s, t);
  std::uint64_t id = j->id;
  w.joints.push_back(std::move(j));
  return id;
}

void PhysicsWorld::removeJoint(std::uint64_t handle) {
  Impl& w = *impl_;
  std::erase_if(w.joints, [&](auto& j) {
    if (j->id != handle) return false;
    if (j->inWorld) w.bullet->world.removeConstraint(j->constraint.get());
    return true;
  });
}

std::size_t PhysicsWorld::jointCount() const { return impl_->joints.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

std::size_t PhysicsWorld::bodyCount() const {
  std::size_t n = 0;
  for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
  return n;
}

std::size_t PhysicsWorld::colliderCount() const {
  std::size_t n = 0;
  // The component is tested first, because a removed collider's record stays listed until the next
  // step.
  for (auto& c : impl_->colliders) n += c->comp && isInWorld(*c->comp) ? 1 : 0;
  return n;
}

PhysicsWorld& installPhysics(Engine& engine) {
  // A second install returns the world already there, so an engine has one physics world and its
  // registered components stay valid.
  if (auto* w = engine.findSystem<PhysicsWorld>()) return *w;
  auto world = std::make_unique<PhysicsWorld>();
  world->impl_->engine = &engine;
  return static_cast<PhysicsWorld&>(engine.ownSystem(std::move(world)));
}

}  // namespace sf
