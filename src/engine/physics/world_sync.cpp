// The world's bookkeeping: which bodies, colliders and joints are in the
// Bullet world, and each step's catching up with the scene before Bullet
// steps (sync, as named steps), then the forces, the sleep and the write-back
// of the poses. Every part walks the records in creation order, so that a run
// depends on nothing but the scene.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/physics/bullet_memory.h"
#include "engine/physics/world_impl.h"

namespace sf {

using namespace physics_detail;

namespace {

// Collision groups. Bullet's default filters put kinematic and static objects
// in one group that never meets itself, so kinematic bodies would pass static
// triggers unseen: we use our own.
enum Group : int {
  kDynamic = 1 << 0,
  kStatic = 1 << 1,
  kKinematic = 1 << 2,
  kStaticTrigger = 1 << 3,
  kMovingTrigger = 1 << 4,  // a trigger that belongs to a rigid body
};

int maskOf(int group) {
  switch (group) {
    case kDynamic:
      return kStatic | kDynamic | kKinematic | kStaticTrigger | kMovingTrigger;
    case kKinematic:
      return kDynamic | kStaticTrigger | kMovingTrigger;
    case kStatic:
      return kDynamic | kMovingTrigger;
    case kStaticTrigger:
      return kDynamic | kKinematic;
    case kMovingTrigger:
      return kDynamic | kKinematic | kStatic;
    default:
      return 0;
  }
}

// A kinematic body that moves less than this in a step stands still.
constexpr float kStillMove = 0.001f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void PhysicsWorld::Impl::newWorld() {
  physics_detail::installBulletPools();
  bullet.reset();
  if (!config) config = std::make_unique<btDefaultCollisionConfiguration>();
  bullet = std::make_unique<Bullet>(*config);
  bullet->world.refreshEveryBox = refreshEveryBox;
  filter.impl = this;
  bullet->world.getPairCache()->setOverlapFilterCallback(&filter);
  bullet->dispatcher.setNearCallback(&meetPair);
  bullet->world.setGravity(bt(gravity));
  bullet->world.getSolverInfo().m_splitImpulse = 1;
}

// ------------------------------------------------------------ world membership

void PhysicsWorld::Impl::removeJointsOf(BodyRec& b) {
  for (auto& j : joints)
    if (j->inWorld && (j->a == &b || j->b == &b)) {
      bullet->world.removeConstraint(j->constraint.get());
      j->inWorld = false;
    }
}

// Bodies resting on an object that leaves the world would otherwise sleep
// on in the air.
void PhysicsWorld::Impl::wakeTouching(const btCollisionObject* o) {
  btDispatcher& d = bullet->dispatcher;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : m->getBody1() == o ? m->getBody0() : nullptr;
    if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void PhysicsWorld::Impl::removeFromWorld(BodyRec& b) {
  if (!b.inWorld) return;
  wakeTouching(b.body.get());
  removeJointsOf(b);
  bullet->world.removeBody(b.body.get());
  b.inWorld = false;
  // Moving triggers of the body go out with it.
  for (ColliderRec* c : movingTriggers)
    if (c->owner == &b) removeFromWorld(*c);
}

void PhysicsWorld::Impl::noteChanged(ColliderRec& c, std::uint8_t what) {
  if (!c.changed) changed.push_back(&c);
  c.changed |= what;
}

void PhysicsWorld::Impl::removeFromWorld(ColliderRec& c) {
  if (!c.inWorld) return;
  if (c.kind == Kind::Static) wakeTouching(c.object.get());
  bullet->world.removeCollider(c.object.get());
  c.inWorld = false;
}

void PhysicsWorld::Impl::addToWorld(BodyRec& b) {
  if (b.inWorld) return;
  int group = b.kinematic ? kKinematic : kDynamic;
  bullet->world.addBody(b.body.get(), group, maskOf(group));
  b.inWorld = true;
  b.placed = false;
  if (b.kinematic) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
  }
  applyBodyGravity(b);
}

void PhysicsWorld::Impl::addToWorld(ColliderRec& c) {
  if (c.inWorld || !c.object) return;
  int group = c.kind == Kind::Static ? kStatic : c.kind == Kind::StaticTrigger ? kStaticTrigger : kMovingTrigger;
  bullet->world.addCollider(c.object.get(), group, maskOf(group), c.kind != Kind::MovingTrigger);
  c.inWorld = true;
  if (c.kind == Kind::Static) c.object->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::applyBodyGravity(BodyRec& b) {
  RigidBody& rb = *b.comp;
  b.gravity = rb.useGravity;
  b.gravityApplied = gravity;
  if (!b.inWorld) return;
  b.body->setGravity(rb.useGravity && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
}

// Drops every Bullet object from the world and starts a fresh world (or
// keeps the world, when it was made fresh at the unload and nothing has
// been added to it since); the records stay and are added again at the
// next step, in creation order.
void PhysicsWorld::Impl::resetWorld(bool makeWorld) {
  for (auto& j : joints)
    if (j->inWorld) {
      bullet->world.removeConstraint(j->constraint.get());
      j->inWorld = false;
    }
  for (auto& b : bodies) removeFromWorld(*b);
  for (auto& c : colliders) removeFromWorld(*c);
  // Colliders attach again at the next step, statics first, in creation order.
  for (auto& c : colliders) detach(*c);
  if (makeWorld) newWorld();
  touching.clear();
  for (auto& b : bodies) {
    b->placed = false;
    b->hasWritten = false;
  }
  for (auto& c : colliders) {
    c->version = ~std::uint64_t{0};
    noteChanged(*c, kRemade);
  }
}

PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::findOwner(const Collider& c) {
  for (const GameObject* g = &c.gameObject(); g; g = g->parent()) {
    if (auto* rb = g->getComponent<RigidBody>()) {
      auto* rec = static_cast<BodyRec*>(rb->record_);
      if (rec && rec->world == self && rec->wanted) return rec;
      return nullptr;  // the nearest body is not in this world: static
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::detach(ColliderRec& c) {
  if (c.kind == Kind::MovingTrigger) std::erase(movingTriggers, &c);
  if (c.kind == Kind::Child && c.owner) {
    BodyRec& b = *c.owner;
    removeFromWorld(b);
    b.shapeDirty = true;
    std::erase(b.children, &c);
  }
  removeFromWorld(c);
  c.object.reset();
  if (c.shape) graveyard.push_back(std::move(c.shape));
  c.kind = Kind::None;
  c.owner = nullptr;
}

void PhysicsWorld::Impl::attach(ColliderRec& c, Kind kind, BodyRec* owner, const Signature& s) {
  c.kind = kind;
  c.sig = s;
  c.owner = (kind == Kind::Child || kind == Kind::MovingTrigger) ? owner : nullptr;
  if (kind == Kind::None) return;
  c.shape = makeShape(c, s);
  if (kind == Kind::Child) {
    BodyRec& b = *owner;
    removeFromWorld(b);
    b.shapeDirty = true;
    b.children.insert(std::lower_bound(b.children.begin(), b.children.end(), &c, bySeq), &c);
    return;
  }
  if (kind == Kind::MovingTrigger)
    movingTriggers.insert(std::lower_bound(movingTriggers.begin(), movingTriggers.end(), &c, bySeq), &c);
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setUserPointer(&c);
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kind != Kind::Static) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  c.version = ~std::uint64_t{0};
  placeCollider(c);
  if (kind == Kind::Static || kind == Kind::StaticTrigger || (owner && owner->inWorld)) addToWorld(c);
}

// Sets the pose of a static or trigger collider's own Bullet object.
void PhysicsWorld::Impl::placeCollider(ColliderRec& c) {
  if (!c.object) return;
  btTransform t;
  if (c.kind == Kind::MovingTrigger && c.owner) {
    btTransform rel(bt(c.sig.relRot), bt(c.sig.relPos + c.sig.relRot.rotate(scaledCenter(c.sig))));
    t = c.owner->body->getWorldTransform() * rel;
  } else {
    WorldPose w = worldPose(c.comp->gameObject());
    t = btTransform(bt(w.rotation), bt(w.position + w.rotation.rotate(scaledCenter(c.sig))));
  }
  if (!usable(t)) {
    refusePose(c.comp->gameObject());
    if (c.inWorld) return;
    t.setIdentity();
  }
  c.object->setWorldTransform(t);
  c.object->setInterpolationWorldTransform(t);
  if (c.inWorld) bullet->world.updateSingleAabb(c.object.get());
}

// ------------------------------------------------------------------- step

// Catches up with the scene before Bullet steps, in this order.
void PhysicsWorld::Impl::sync(float h) {
  dropRemovedColliders();
  followSceneLoad();
  step = h;
  followGravity();
  chooseBodies();
  lookAtChangedColliders();
  syncBodies(h);
  placeTriggersAndStatics();
  syncJoints();
  graveyard.clear();
}

// The records of removed colliders go in one pass.
void PhysicsWorld::Impl::dropRemovedColliders() {
  if (!collidersRemoved) return;
  collidersRemoved = false;
  std::erase_if(changed, [](const ColliderRec* c) { return !c->comp; });
  std::erase_if(colliders, [](const std::unique_ptr<ColliderRec>& c) { return !c->comp; });
}

// A scene load, or the reset the unload asked for, starts a fresh world.
void PhysicsWorld::Impl::followSceneLoad() {
  const std::uint64_t loads = scene().loadCount();
  if (loads == loadCount && !resetPending) return;
  if (loadCount != ~std::uint64_t{0} || resetPending) resetWorld(!freshWorld);
  freshWorld = false;
  loadCount = loads;
  resetPending = false;
  sizePools = true;
}

void PhysicsWorld::Impl::followGravity() {
  Vec3 g = scene().settings().gravity;
  if (!(g == gravity) && finite(g)) {
    gravity = g;
    bullet->world.setGravity(bt(g));
  }
}

// Which bodies take part.
void PhysicsWorld::Impl::chooseBodies() {
  for (auto& b : bodies) {
    const GameObject& obj = b->comp->gameObject();
    b->wanted = obj.activeInHierarchy() && !b->comp->destroyRequested() && !obj.destroyRequested();
    if (!b->wanted) removeFromWorld(*b);
  }
}

// Colliders told of a change since the last step, in creation order: owner,
// kind and shape. The others are as they were.
void PhysicsWorld::Impl::lookAtChangedColliders() {
  if (lookAtEvery)
    for (auto& c : colliders) noteChanged(*c, kRemade);
  looking.swap(changed);
  std::sort(looking.begin(), looking.end(), bySeq);
  for (ColliderRec* cp : looking) {
    ColliderRec& c = *cp;
    const std::uint8_t what = c.changed;
    c.changed = 0;
    if (!c.comp) continue;
    Collider& comp = *c.comp;
    c.seenVersion = comp.gameObject().worldStamp();
    Kind kind = c.kind;
    BodyRec* owner = c.owner;
    if (what & kRemade) {
      // Only a change of make-up changes whether the collider takes part
      // and which body it belongs to.
      bool want = comp.isActiveAndEnabled() && !comp.destroyRequested() && !comp.gameObject().destroyRequested();
      owner = want ? findOwner(comp) : nullptr;
      kind = !want   ? Kind::None
             : owner ? (comp.isTrigger() ? Kind::MovingTrigger : Kind::Child)
                     : (comp.isTrigger() ? Kind::StaticTrigger : Kind::Static);
    }
    if (kind == Kind::None) {
      if (c.kind != Kind::None) detach(c);
      continue;
    }
    Signature s = signatureOf(c, kind, owner);
    if (kind != c.kind || !(s == c.sig) || !c.shape) {
      detach(c);
      attach(c, kind, owner, s);
    }
  }
}

// Bodies: settings, shapes, membership, pose.
void PhysicsWorld::Impl::syncBodies(float h) {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (b.shapeDirty) {
      removeFromWorld(b);
      rebuildCompound(b);
    }
    if (!b.wanted) continue;
    syncBodySettings(b, h);
    addToWorld(b);
    placeBody(b);
  }
}

// Pushes the object's pose to its body: a kinematic body's at every step,
// another's when game code moved the object.
void PhysicsWorld::Impl::placeBody(BodyRec& b) {
  const GameObject& obj = b.comp->gameObject();
  std::uint64_t v = obj.transformVersion();
  if (b.kinematic) {
    // Kinematic bodies follow their objects at every step; Bullet turns
    // the move into the velocity with which they push.
    btTransform t = poseOf(obj);
    if (!usable(t)) {
      refusePose(obj);
      t = b.body->getWorldTransform();
    }
    // One that (nearly) stands still rests: it no longer wakes the bodies
    // it touches, so that a body lying against it can sleep.
    const btTransform& was = b.body->getWorldTransform();
    bool still = b.placed && (t.getOrigin() - was.getOrigin()).length2() < kStillMove * kStillMove &&
                 t.getRotation().dot(was.getRotation()) > 1.0f - 1e-6f;
    b.body->forceActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    if (still) {
      // Bullet measures no move of a resting kinematic body.
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    b.body->setWorldTransform(t);
    if (!b.placed) b.body->setInterpolationWorldTransform(t);
    b.placed = true;
  } else if (!b.placed || v != b.version || obj.parent() != b.parent) {
    btTransform t = poseOf(obj);
    if (!usable(t)) {
      refusePose(obj);
      t = b.body->getWorldTransform();
    }
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (b.placed) b.body->activate(true);
    b.placed = true;
    bullet->world.updateSingleAabb(b.body.get());
  }
  b.version = v;
  b.parent = obj.parent();
}

// Moving triggers enter the world with their bodies; statics follow their
// objects when game code moves them (only those looked at in this step can
// have moved). Both in creation order.
void PhysicsWorld::Impl::placeTriggersAndStatics() {
  std::size_t t = 0;
  const std::size_t triggers = movingTriggers.size();
  for (std::size_t i = 0; i < looking.size() || t < triggers;) {
    ColliderRec* cp = nullptr;
    if (t < triggers && (i == looking.size() || movingTriggers[t]->seq <= looking[i]->seq)) {
      cp = movingTriggers[t++];
      if (i < looking.size() && looking[i] == cp) ++i;
    } else {
      cp = looking[i++];
    }
    ColliderRec& c = *cp;
    if (!c.comp) continue;
    if (c.kind == Kind::MovingTrigger) {
      if (c.owner && c.owner->inWorld) {
        placeCollider(c);
        addToWorld(c);
      } else {
        removeFromWorld(c);
      }
    } else if (c.kind == Kind::Static || c.kind == Kind::StaticTrigger) {
      const GameObject& obj = c.comp->gameObject();
      const std::uint64_t v = c.seenVersion;  // nothing above moves objects
      if (v != c.version || obj.parent() != c.parent) {
        if (c.inWorld && c.kind == Kind::Static) wakeTouching(c.object.get());
        placeCollider(c);
        c.version = v;
        c.parent = obj.parent();
      }
    }
  }
  looking.clear();
}

// Joints of bodies that are both in the world.
void PhysicsWorld::Impl::syncJoints() {
  for (auto& j : joints) {
    bool want = j->a->inWorld && j->b->inWorld && !j->a->kinematic && !j->b->kinematic;
    if (want && !j->inWorld) {
      bullet->world.addConstraint(j->constraint.get(), true);
      j->inWorld = true;
    } else if (!want && j->inWorld) {
      bullet->world.removeConstraint(j->constraint.get());
      j->inWorld = false;
    }
  }
}

// ------------------------------------------------------- after Bullet's step

void PhysicsWorld::Impl::applyForces(float h) {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    RigidBody& rb = *b.comp;
    Vec3 f = rb.pendingForce_;
    rb.pendingForce_ = {};
    if (!b.inWorld || b.kinematic || f == Vec3{}) continue;
    float m = effectiveMass(b);
    Vec3 dv{f.x * h / m, f.y * h / m, f.z * h / m};
    b.body->activate(true);
    b.body->setLinearVelocity(b.body->getLinearVelocity() + bt(dv));
  }
}

// Bullet sends a body to sleep after it has been slow for its global
// deactivation time; a body with a shorter sleep time is counted on from
// there as soon as it has been slow for its own.
void PhysicsWorld::Impl::hastenSleep() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.kinematic) continue;
    float own = b.comp->sleepTime;
    if (!std::isfinite(own) || own >= gDeactivationTime) continue;
    btRigidBody& body = *b.body;
    if (body.getActivationState() != ACTIVE_TAG) continue;
    float slow = body.getDeactivationTime();
    if (slow > 0.0f && slow >= std::max(own, 0.0f)) body.setDeactivationTime(gDeactivationTime + slow);
  }
}

void PhysicsWorld::Impl::writeBack() {
  moving.clear();
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.kinematic) continue;
    const btTransform& t = b.body->getWorldTransform();
    if (b.hasWritten && t == b.written) continue;
    if (!usable(t)) continue;
    int d = 0;
    for (const GameObject* g = b.comp->gameObject().parent(); g; g = g->parent()) ++d;
    b.depth = d;
    moving.push_back(&b);
  }
  // Parents before children, so that each child's world pose is final. A
  // stable insertion sort: few bodies move, and it needs no buffer.
  for (std::size_t i = 1; i < moving.size(); ++i) {
    BodyRec* b = moving[i];
    std::size_t j = i;
    for (; j > 0 && moving[j - 1]->depth > b->depth; --j) moving[j] = moving[j - 1];
    moving[j] = b;
  }
  for (BodyRec* b : moving) {
    const btTransform& t = b->body->getWorldTransform();
    GameObject& obj = b->comp->gameObject();
    obj.setPosition(fromBt(t.getOrigin()));
    obj.setRotation(fromBt(t.getRotation()));
    b->written = t;
    b->hasWritten = true;
  }
  // What the physics wrote is not a move by game code.
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld) continue;
    const GameObject& obj = b.comp->gameObject();
    b.version = obj.transformVersion();
    b.parent = obj.parent();
  }
}

}  // namespace sf
