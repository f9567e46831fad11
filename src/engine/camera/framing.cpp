/*
 * Turns the enabled colliders under a set of objects into one axis-aligned world box, then works
 * out how a camera sees that box. colliderBounds walks the object tree on each call, while
 * GroupBounds::of keeps the collider list and the last box and redoes only what has gone stale.
 * Both add colliders through addCollider, so their boxes agree. The view functions turn the box's
 * corners into camera space and derive screen shares or pitch angles from them. One record of the
 * last box is shared by the groups without a lock, so calls must not overlap across threads.
 */
#include "engine/camera/framing.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigid_body.h"

namespace sf {

void Bounds3::add(Vec3 p, float radius) {
  Vec3 r{radius, radius, radius};
  // The first sphere replaces the box instead of growing it; the zeros in min and max would
  // otherwise pull the world origin in.
  if (empty) {
    min = p - r;
    max = p + r;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x - radius), std::min(min.y, p.y - radius), std::min(min.z, p.z - radius)};
  max = {std::max(max.x, p.x + radius), std::max(max.y, p.y + radius), std::max(max.z, p.z + radius)};
}

namespace {

float largest(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

void addBox(Bounds3& b, Vec3 center, Quat rot, Vec3 h) {
  // The three low bits of i choose the signs: i = 5 (binary 101) is the corner +x, -y, +z.
  for (int i = 0; i < 8; ++i) b.add(center + rot.rotate({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z}));
}

void addSphere(Bounds3& b, Vec3 center, Vec3 scale, const SphereCollider& sphere) {
  b.add(center, std::fabs(sphere.radius()) * largest(scale));
}

void addCapsule(Bounds3& b, Vec3 center, Quat rot, Vec3 scale, const CapsuleCollider& capsule) {
  int axis = std::clamp(capsule.direction(), 0, 2);
  float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
  // The radius takes the largest axis scale, so under uneven scale the bounds can be larger than a
  // scaled capsule, not smaller.
  float r = std::fabs(capsule.radius()) * largest(scale);
  // The height includes the round ends. Height 2 and radius 0.5 at scale 1 give half = 0.5, so the
  // end spheres reach 1 either way; a height below the diameter gives 0, a plain sphere.
  float half = std::max(0.0f, std::fabs(capsule.height() * along) * 0.5f - r);
  Vec3 dir{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
  Vec3 d = rot.rotate(dir) * half;
  b.add(center + d, r);
  b.add(center - d, r);
}

enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh };

Shape shapeOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return Shape::Box;
  if (dynamic_cast<const SphereCollider*>(&c)) return Shape::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return Shape::Capsule;
  return Shape::Mesh;
}

void addCollider(Bounds3& b, const Collider& c, Shape shape) {
  const GameObject& g = c.gameObject();
  Vec3 scale = g.lossyScale();
  Quat rot = g.rotation();
  // The local offset is scaled first, then rotated, then moved; another order would misplace it on
  // a rotated, unevenly scaled object.
  Vec3 center = g.position() + rot.rotate(c.center() * scale);
  switch (shape) {
    case Shape::Box:
      addBox(b, center, rot, static_cast<const BoxCollider&>(c).size() * scale * 0.5f);
      break;
    case Shape::Sphere:
      addSphere(b, center, scale, static_cast<const SphereCollider&>(c));
      break;
    case Shape::Capsule:
      addCapsule(b, center, rot, scale, static_cast<const CapsuleCollider&>(c));
      break;
    case Shape::Mesh:
      // A mesh collider: the simple shapes all fit in the unit cube.
      addBox(b, center, rot, scale * 0.5f);
      break;
  }
}

void collect(Bounds3& b, const GameObject& g) {
  // An inactive object ends the walk here, so its whole subtree is left out.
  if (!g.activeInHierarchy()) return;
  for (auto& comp : g.components())
    if (auto* c = dynamic_cast<const Collider*>(comp.get()); c && c->enabled()) addCollider(b, *c, shapeOf(*c));
  for (std::size_t i = 0; i < g.childCount(); ++i) collect(b, *g.child(i));
}

// The conjugate undoes the rotation only while the quaternion has unit length.
Vec3 toCamera(const CameraView& v, Vec3 p) { return v.rotation.conjugate().rotate(p - v.position); }

// The clamp keeps the tangent finite and above zero, since callers divide by it.
float tanHalf(const CameraView& v) { return std::tan(std::clamp(v.fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f); }

}  // namespace

Bounds3 colliderBounds(std::span<GameObject* const> roots) {
  Bounds3 b;
  for (GameObject* g : roots)
    if (g) collect(b, *g);
  return b;
}

void GroupBounds::collect(const GameObject& g) {
  if (!g.activeInHierarchy()) return;
  for (auto& comp : g.components())
    if (auto* c = dynamic_cast<const Collider*>(comp.get()); c && c->enabled())
      colliders_.push_back({c, static_cast<std::uint8_t>(shapeOf(*c))});
  for (std::size_t i = 0; i < g.childCount(); ++i) collect(*g.child(i));
}

void GroupBounds::takeStamps(std::vector<std::uint64_t>& into) const {
  into.clear();
  // Two numbers per collider in list order, so two stamp lists can be compared element by element.
  for (const Entry& e : colliders_) {
    into.push_back(e.collider->gameObject().worldStamp());
    into.push_back(e.collider->shapeVersion());
  }
}

namespace {
// The last bounds any group worked out, for another group of the same roots.
struct LastBounds {
  std::uint64_t scene = 0;  // the scene's serial
  std::uint64_t structure = 0;
  std::vector<GameObject*> roots;
  std::vector<std::uint64_t> stamps;
  Bounds3 bounds;
};
LastBounds& lastBounds() {
  static LastBounds last;
  return last;
}
}  // namespace

void GroupBounds::reserve(std::size_t roots, std::size_t colliders) {
  roots_.reserve(roots);
  colliders_.reserve(colliders);
  stamps_.reserve(2 * colliders);
  seen_.reserve(2 * colliders);
  LastBounds& last = lastBounds();
  last.roots.reserve(std::max(roots, last.roots.capacity()));
  last.stamps.reserve(std::max(2 * colliders, last.stamps.capacity()));
}

Bounds3 GroupBounds::of(std::span<GameObject* const> roots) {
  const Scene* scene = nullptr;
  for (GameObject* g : roots)
    if (g) {
      scene = &g->scene();
      break;
    }
  // With no root but nulls there is no scene to ask, so the bounds are empty and the kept state
  // stays as it was.
  if (!scene) return {};
  // This check must come before takeStamps, which follows the kept collider pointers: after a
  // structure change they may point at destroyed components.
  if (scene != scene_ || structure_ != scene->structureVersion() ||
      !std::equal(roots.begin(), roots.end(), roots_.begin(), roots_.end())) {
    scene_ = scene;
    structure_ = scene->structureVersion();
    roots_.assign(roots.begin(), roots.end());
    colliders_.clear();
    for (GameObject* g : roots)
      if (g) collect(*g);
    // Equal stamps alone would not prove the old box valid: two groups without colliders both have
    // empty lists.
    known_ = false;
  }
  takeStamps(seen_);
  if (known_ && seen_ == stamps_) return bounds_;
  LastBounds& last = lastBounds();
  // The roots are compared in order, so the same pair listed the other way round is worked out
  // afresh.
  if (last.scene == scene->serial() && last.structure == structure_ && last.stamps == seen_ &&
      std::equal(roots.begin(), roots.end(), last.roots.begin(), last.roots.end())) {
    bounds_ = last.bounds;
  } else {
    Bounds3 b;
    for (const Entry& e : colliders_) addCollider(b, *e.collider, static_cast<Shape>(e.shape));
    bounds_ = b;
    last.scene = scene->serial();
    last.structure = structure_;
    last.roots.assign(roots.begin(), roots.end());
    last.stamps = seen_;
    last.bounds = b;
  }
  // Swapping keeps both buffers' memory for the next call, where takeStamps overwrites seen_.
  stamps_.swap(seen_);
  known_ = true;
  return bounds_;
}

ScreenRect projectBounds(const CameraView& view, const Bounds3& b) {
  ScreenRect r;
  if (b.empty) return r;
  float ty = tanHalf(view), tx = ty * view.aspect;
  bool first = true;
  r.inFront = true;
  for (int i = 0; i < 8; ++i) {
    Vec3 p = toCamera(view, {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
    // Such a corner is left out, which avoids dividing by a depth near zero; the rectangle then
    // covers only the remaining corners.
    if (p.z <= 1e-4f) {
      r.inFront = false;
      continue;
    }
    // With a 90 degree lens and aspect 1, the point (1, 1, 2) lands at x = 0.75, y = 0.25; y is
    // subtracted because rows count downwards.
    float x = 0.5f + 0.5f * p.x / (p.z * tx);
    float y = 0.5f - 0.5f * p.y / (p.z * ty);
    if (first) {
      r.left = r.right = x;
      r.top = r.bottom = y;
      first = false;
    }
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x);
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y);
  }
  return r;
}

float belowHorizonShare(const CameraView& view, float level) {
  if (view.position.y <= level) return 0.0f;
  // A ray through screen row y points along up * (1 - 2y) * tan + forward;
  // its height change is zero at the horizon row.
  float ty = tanHalf(view);
  float upY = view.rotation.rotate({0, 1, 0}).y, fwdY = view.rotation.rotate({0, 0, 1}).y;
  // Looking straight up or down, no row holds the horizon, so the share is all or nothing.
  if (std::fabs(upY) < 1e-6f) return fwdY < 0 ? 1.0f : 0.0f;
  // A level camera gets 0.5. Pitched 30 degrees down with a 90 degree lens, the horizon is near
  // row 0.21, leaving a share of about 0.79.
  float horizon = 0.5f + 0.5f * fwdY / (upY * ty);
  // Rows below the horizon look down when the camera is upright.
  return upY > 0 ? std::clamp(1.0f - horizon, 0.0f, 1.0f) : std::clamp(horizon, 0.0f, 1.0f);
}

PitchRange pitchRange(const CameraView& view, const Bounds3& b, float top, float bottom) {
  PitchRange r;
  if (b.empty) return r;
  float lo = 0, hi = 0;
  for (int i = 0; i < 8; ++i) {
    Vec3 p = toCamera(view, {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
    // A corner behind the camera counts as almost straight above or below it, by the sign of its
    // y, which keeps the angle within 90 degrees.
    float e = std::atan2(p.y, std::max(p.z, 1e-4f)) * kRad2Deg;
    lo = i ? std::min(lo, e) : e;
    hi = i ? std::max(hi, e) : e;
  }
  float ty = tanHalf(view);
  float above = std::atan((1.0f - 2.0f * top) * ty) * kRad2Deg;     // the top line's angle above the axis
  float below = std::atan((2.0f * bottom - 1.0f) * ty) * kRad2Deg;  // the bottom line's angle below it
  r.least = hi - above;
  r.most = std::max(r.least, lo + below);
  return r;
}

// Multiplying on the right turns about the camera's own X axis; the minus is there because a
// positive angle would tip +Z down.
Quat pitchedUp(Quat rotation, float degrees) { return (rotation * Quat::axisAngle({1, 0, 0}, -degrees)).normalized(); }

}  // namespace sf
