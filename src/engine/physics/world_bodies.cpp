// What Bullet is given of each collider and body: the shapes, made from the
// colliders' figures and their objects' scales, and the bodies' masses and
// settings as the components hold them, made safe for Bullet.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/stable_math.h"
#include "engine/physics/world_impl.h"

namespace sf {

using namespace physics_detail;

namespace {

// A length from designer data, made safe for Bullet: finite, positive.
float safeLength(float v, float minimum = 0.001f) {
  // Infinity and NaN give the minimum, and a negative length counts by its size, so a mirrored
  // scale still makes a solid shape: -0.5 becomes 0.5, and 0 becomes 0.001.
  if (!std::isfinite(v)) return minimum;
  v = std::fabs(v);
  return v < minimum ? minimum : v;
}

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

// ------------------------------------------------------------------- shapes

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(ColliderRec& rec, const Signature& s) {
  // The scales get a lower floor than the lengths because each product goes through safeLength
  // again: a unit box scaled by 0 has a half size of 1 * 0.0001 * 0.5, which is then raised to
  // 0.001.
  Vec3 sc{safeLength(s.scale.x, 1e-4f), safeLength(s.scale.y, 1e-4f), safeLength(s.scale.z, 1e-4f)};
  auto box = [&](Vec3 size) -> std::unique_ptr<btCollisionShape> {
    btVector3 half(safeLength(size.x * sc.x * 0.5f), safeLength(size.y * sc.y * 0.5f),
                   safeLength(size.z * sc.z * 0.5f));
    auto shape = std::make_unique<btBoxShape>(half);
    float smallest = std::min({half.x(), half.y(), half.z()});
    // The margin shrinks with the thinnest side, so that it stays a small part of a thin box: the
    // unscaled plane below is 0.005 thick by half and gets 0.001. From a half size of 0.2 upwards
    // it is 0.04.
    shape->setMargin(std::min(0.04f, smallest * 0.2f));
    return shape;
  };
  auto sphere = [&](float r) -> std::unique_ptr<btCollisionShape> {
    return std::make_unique<btSphereShape>(safeLength(r * std::max({sc.x, sc.y, sc.z})));
  };
  auto capsule = [&](float r, float h, int dir) -> std::unique_ptr<btCollisionShape> {
    if (dir < 0 || dir > 2) dir = 1;
    float axisScale = dir == 0 ? sc.x : dir == 1 ? sc.y : sc.z;
    float radialScale = dir == 0 ? maxAbs(sc.y, sc.z) : dir == 1 ? maxAbs(sc.x, sc.z) : maxAbs(sc.x, sc.y);
    float radius = safeLength(r * radialScale);
    float height = std::isfinite(h) ? std::fabs(h) * axisScale : 0.0f;
    // Bullet wants the distance between the cap centres, not the full height: radius 0.5 and
    // height 2 leave 1. A height below two radii, or one that is not finite, leaves 0, which is a
    // sphere.
    float cylinder = std::max(0.0f, height - 2.0f * radius);
    if (dir == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    if (dir == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    return std::make_unique<btCapsuleShape>(radius, cylinder);
  };
  switch (s.type) {
    case ShapeType::Box:
      return box(s.a);
    case ShapeType::Sphere:
      return sphere(s.a.x);
    case ShapeType::Capsule:
      return capsule(s.a.x, s.a.y, static_cast<int>(s.a.z));
    case ShapeType::Mesh:
      break;
  }
  // Unit meshes of the simple shapes, as convex hulls.
  const std::string& m = s.mesh;
  if (m == "box") return box({1, 1, 1});
  if (m == "sphere") return sphere(0.5f);
  if (m == "capsule") return capsule(0.5f, 2.0f, 1);
  // Bullet takes half sizes here, so the unit cylinder is 2 high with radius 0.5, like the unit
  // capsule. The cone below takes its full height, which is 1.
  if (m == "cylinder")
    return std::make_unique<btCylinderShape>(
        btVector3(safeLength(0.5f * sc.x), safeLength(1.0f * sc.y), safeLength(0.5f * sc.z)));
  if (m == "cone") return std::make_unique<btConeShape>(safeLength(0.5f * maxAbs(sc.x, sc.z)), safeLength(sc.y));
  if (m == "plane") return box({10, 0.01f, 10});
  if (m == "quad") return box({1, 1, 0.01f});
  if (!rec.warnedMesh) {
    rec.warnedMesh = true;
    Log::error("MeshCollider on \"" + rec.comp->gameObject().path() + "\": unknown mesh \"" + m +
               "\", using a unit box");
  }
  return box({1, 1, 1});
}

// The pose of `obj` relative to the object of `owner`, from local
// transforms only, so that it stays the same while neither moves.
void PhysicsWorld::Impl::relativePose(const GameObject& obj, const GameObject& ownerObj, Vec3& pos, Quat& rot) {
  // The chain from the owner down, on the stack (deeper ones take the heap).
  constexpr int kDeep = 64;
  const GameObject* shallow[kDeep];
  std::vector<const GameObject*> deep;
  int n = 0;
  // The owner itself is left out, so a collider on the body's own object gives an empty chain and
  // the identity pose.
  for (const GameObject* g = &obj; g && g != &ownerObj; g = g->parent()) {
    if (n < kDeep) shallow[n] = g;
    else deep.push_back(g);
    ++n;
  }
  pos = {};
  rot = {};
  // The chain was gathered from the object upwards, so it is walked backwards, from the owner's
  // child down to the object.
  for (int i = n - 1; i >= 0; --i) {
    const GameObject* g = i < kDeep ? shallow[i] : deep[static_cast<std::size_t>(i - kDeep)];
    const GameObject* p = g->parent();
    // The parent's world scale goes into the offset, since the pose itself carries no scale: a
    // local position of (1, 0, 0) under a parent scaled by 2 lies 2 metres away. The offset is
    // turned by the rotation gathered so far, before this object's own is added.
    Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    pos = pos + rot.rotate(g->localPosition() * ps);
    rot = (rot * g->localRotation()).normalized();
  }
}

// Whatever is none of the three tested classes counts as a box, and shapeFigures then casts it to
// BoxCollider unchecked. A new collider class therefore needs its own case in both.
PhysicsWorld::Impl::ShapeType PhysicsWorld::Impl::shapeTypeOf(Collider& c) {
  if (dynamic_cast<SphereCollider*>(&c)) return ShapeType::Sphere;
  if (dynamic_cast<CapsuleCollider*>(&c)) return ShapeType::Capsule;
  if (dynamic_cast<MeshCollider*>(&c)) return ShapeType::Mesh;
  return ShapeType::Box;
}

// The shape's own size figures, as the signature holds them.
Vec3 PhysicsWorld::Impl::shapeFigures(const ColliderRec& rec) {
  Collider& c = *rec.comp;
  switch (rec.shapeType) {
    case ShapeType::Box:
      return static_cast<BoxCollider&>(c).size();
    case ShapeType::Sphere:
      return {static_cast<SphereCollider&>(c).radius(), 0, 0};
    case ShapeType::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      // Folded the same way as in makeShape, so directions 5 and 1 give equal figures.
      int dir = cap.direction() >= 0 && cap.direction() <= 2 ? cap.direction() : 1;
      return {cap.radius(), cap.height(), static_cast<float>(dir)};
    }
    case ShapeType::Mesh:
      break;
  }
  return {};
}

PhysicsWorld::Impl::Signature PhysicsWorld::Impl::signatureOf(const ColliderRec& rec, Kind kind, const BodyRec* owner) {
  Collider& c = *rec.comp;
  Signature s;
  s.type = rec.shapeType;
  if (s.type == ShapeType::Mesh) s.mesh = static_cast<MeshCollider&>(c).mesh();
  else s.a = shapeFigures(rec);
  s.scale = scaleOf(c.gameObject());
  s.center = c.center();
  s.trigger = c.isTrigger();
  s.owner = owner;
  // Only these two kinds are placed relative to their body; for the others the relative pose keeps
  // its defaults.
  if (owner && (kind == Kind::Child || kind == Kind::MovingTrigger)) {
    relativePose(c.gameObject(), owner->comp->gameObject(), s.relPos, s.relRot);
  }
  return s;
}

// ------------------------------------------------------------------- bodies

float PhysicsWorld::Impl::effectiveMass(BodyRec& b) {
  float m = b.comp->mass;
  if (std::isfinite(m) && m > 0.0f) return m;
  if (!b.warnedMass) {
    b.warnedMass = true;
    Log::error("RigidBody on \"" + b.comp->gameObject().path() + "\": mass must be a positive number, using 1");
  }
  return 1.0f;
}

void PhysicsWorld::Impl::applyMass(BodyRec& b) {
  btRigidBody& body = *b.body;
  if (b.kinematic) {
    // Zero mass gives Bullet a zero inverse mass, so neither forces nor contacts can move the
    // body.
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    float m = effectiveMass(b);
    btVector3 inertia(0, 0, 0);
    if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
    // Written as "not greater than zero" so that NaN is caught too. Bullet reads a zero inertia as
    // a body that cannot turn, so an empty or degenerate shape gets a tenth of the mass instead:
    // 10 kg gives 1 about each axis.
    if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0)) {
      float i = m * 0.1f;
      inertia = btVector3(i, i, i);
    }
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(m, inertia);
    body.updateInertiaTensor();
  }
  // The designer's figure is kept, not the corrected one: with a mass of -3 the body uses 1, yet
  // syncBodySettings finds the field unchanged and does not apply it again each step.
  b.mass = b.comp->mass;
}

void PhysicsWorld::Impl::applyCcd(BodyRec& b) {
  b.ccd = b.comp->continuousCollision;
  // A threshold of 0 switches Bullet's sweep off; without child shapes there is no size to derive
  // one from.
  if (!b.ccd || !b.compound || b.compound->getNumChildShapes() == 0) {
    b.body->setCcdMotionThreshold(0);
    b.body->setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 lo, hi;
  b.compound->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 ext = (hi - lo) * 0.5f;
  // With a smallest half size of 0.1, the sweep starts once a step moves the body more than 0.05,
  // using a sphere of radius 0.08 that fits inside the body.
  float smallest = std::max(0.001f, std::min({ext.x(), ext.y(), ext.z()}));
  b.body->setCcdMotionThreshold(smallest * 0.5f);
  b.body->setCcdSweptSphereRadius(smallest * 0.8f);
}

// Bullet's damping keeps (1 - d)^step of the velocity per step; the drag
// of the designer keeps 1 / (1 + drag * step).
float PhysicsWorld::Impl::dampingFor(float drag, float h) {
  // Solves (1 - d)^h = keep for d. With drag 1 and a step of 0.5, keep is 0.667 and d is 1 -
  // 0.667^2 = 0.556; Bullet then keeps 0.444^0.5 = 0.667 each step. The early return also avoids
  // dividing by a zero step.
  if (!std::isfinite(drag) || drag <= 0.0f || h <= 0.0f) return 0.0f;
  double keep = 1.0 / (1.0 + static_cast<double>(drag) * h);
  double d = 1.0 - stable::pow(keep, 1.0 / h);
  return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

void PhysicsWorld::Impl::rebuildCompound(BodyRec& b) {
  auto fresh = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  // Children are added in the order of b.children, because colliderAt in the contact code uses
  // Bullet's child index as an index into that list.
  for (ColliderRec* c : b.children) {
    const Signature& s = c->sig;
    btTransform t(bt(s.relRot), bt(s.relPos + s.relRot.rotate(scaledCenter(s))));
    fresh->addChildShape(t, c->shape.get());
  }
  // The body must point at the new shape before the assignment below destroys the old one. The
  // child shapes stay owned by their collider records; the compound only refers to them.
  b.body->setCollisionShape(fresh.get());
  b.compound = std::move(fresh);
  b.shapeDirty = false;
  // Inertia and sweep sizes are derived from the compound, so both are worked out again for the
  // new one.
  applyMass(b);
  applyCcd(b);
}

void PhysicsWorld::Impl::setKinematicNow(BodyRec& b, bool kin) {
  if (b.kinematic == kin) return;
  bool was = b.inWorld;
  // Bullet sorts a body into its lists and default collision groups when it is added, so the body
  // is taken out before its flags change and put back after. One that was outside stays outside.
  removeFromWorld(b);
  btRigidBody& body = *b.body;
  b.kinematic = kin;
  if (kin) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
  // From kinematic to dynamic the body keeps the velocity it was moved
  // with, so a limp rag-doll flies on.
  applyMass(b);
  if (was) addToWorld(b);
}

void PhysicsWorld::Impl::syncBodySettings(BodyRec& b, float h) {
  RigidBody& rb = *b.comp;
  btRigidBody& body = *b.body;
  // Each setting is compared with the value last applied, so unchanged ones cost no Bullet call.
  // This one comes first: its applyMass also records the mass, so the next check does not repeat
  // the work.
  if (rb.isKinematic != b.kinematic) setKinematicNow(b, rb.isKinematic);
  if (rb.mass != b.mass) applyMass(b);
  // The step length is compared as well, because the damping derived from a drag depends on it.
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || h != b.dampingStep) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingStep = h;
    body.setDamping(dampingFor(rb.drag, h), dampingFor(rb.angularDrag, h));
  }
  if (rb.sleepVelocity != b.sleepLinear || rb.sleepAngularVelocity != b.sleepAngular) {
    b.sleepLinear = rb.sleepVelocity;
    b.sleepAngular = rb.sleepAngularVelocity;
    float lin = std::isfinite(rb.sleepVelocity) ? std::max(0.0f, rb.sleepVelocity) : 0.0f;
    float ang = std::isfinite(rb.sleepAngularVelocity) ? std::max(0.0f, rb.sleepAngularVelocity) : 0.0f;
    body.setSleepingThresholds(lin, ang);
  }
  if (rb.freezeRotation != b.freeze) {
    b.freeze = rb.freezeRotation;
    // The factor only blocks new turning from torques and impulses; spin the body already has
    // would go on, so it is cleared too.
    body.setAngularFactor(b.freeze ? 0.0f : 1.0f);
    if (b.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
  }
  if (rb.continuousCollision != b.ccd) applyCcd(b);
  if (rb.useGravity != b.gravity || !(b.gravityApplied == gravity)) applyBodyGravity(b);
}

btTransform PhysicsWorld::Impl::poseOf(const GameObject& g) {
  WorldPose w = worldPose(g);
  return btTransform(bt(w.rotation), bt(w.position));
}

// A pose Bullet can take: game code may have written infinities or NaNs.
bool PhysicsWorld::Impl::usable(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  // The bound also turns away finite but huge positions: 1e15 squared is 1e30, still within a
  // float's range, while 1e20 squared would overflow.
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::fabs(o.x()) < 1e15f &&
         std::fabs(o.y()) < 1e15f && std::fabs(o.z()) < 1e15f && std::isfinite(q.x()) && std::isfinite(q.y()) &&
         std::isfinite(q.z()) && std::isfinite(q.w());
}

void PhysicsWorld::Impl::refusePose(const GameObject& g) {
  // The flag belongs to the whole world, not to one object, so once it is set further bad poses
  // are refused without a log line.
  if (refusedPose) return;
  refusedPose = true;
  Log::error("Physics: \"" + g.path() +
             "\" has a position or rotation that is not a finite number; the physics keeps its last pose");
}

}  // namespace sf
