#include "engine/camera/camera_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/stable_math.h"

namespace sf {

// ------------------------------------------------------------- VirtualCamera

Quat lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f == Vec3{}) return {};
  Vec3 x = cross(up, f);
  if (x.length() < 1e-6f) x = cross(std::fabs(f.y) > 0.5f ? Vec3{0, 0, -f.y} : Vec3{0, 1, 0}, f);
  x = x.normalized();
  Vec3 y = cross(f, x);
  // Columns x, y, f of the rotation matrix to a quaternion.
  float m00 = x.x, m01 = y.x, m02 = f.x;
  float m10 = x.y, m11 = y.y, m12 = f.y;
  float m20 = x.z, m21 = y.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Vec3 VirtualCamera::cameraPosition() const {
  if (GameObject* f = follow.get()) return f->position() + stage_.followOffset;
  return gameObject().position();
}

Quat VirtualCamera::cameraRotation() const {
  if (GameObject* t = lookAt.get()) {
    Vec3 d = t->position() - cameraPosition();
    if (d.length() > 1e-6f) return lookRotation(d);
  }
  return {};
}

void VirtualCamera::updateShot(float aspect, float dt, bool fresh) {
  Vec3 pos = cameraPosition();
  Quat rot = cameraRotation();
  const CameraFramingStage& f = framing;
  if (f.tilt != 0.0f) rot = pitchedUp(rot, f.tilt);
  // The list is kept from frame to frame: a steady frame allocates nothing.
  group_.clear();
  for (std::size_t i = 0; i < f.targets.size(); ++i)
    if (GameObject* g = f.targets[i]) group_.push_back(g);
  Bounds3 b = groupBounds_.of(group_);
  if (b.empty) {
    pitch_ = 0.0f;
    shotPosition_ = pos;
    shotRotation_ = rot;
    return;
  }
  float tanY = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  if (f.width > 0.0f && f.size > 0.0f && aspect > 0.0f) {
    // Move in on the group's centre, along the line from where the camera
    // stands, until it is no further than the distance at which the group's
    // size takes exactly the wanted width: a wider lens brings the camera
    // closer, and a group high above the view's axis (after a bounce) draws
    // it up as well as in.
    Vec3 d = b.center() - pos;
    float far = d.length();
    float wanted = f.size / (f.width * 2.0f * tanY * aspect);
    if (far > wanted) pos = pos + d * ((far - wanted) / far);
  }
  if (f.top > 0.0f || f.bottom < 1.0f) {
    PitchRange range = pitchRange({pos, rot, fieldOfView, aspect}, b, f.top, f.bottom);
    float rest = range.clamp(0.0f);
    if (!fresh && std::isfinite(pitch_) && f.damping > 0.0f)
      pitch_ += (rest - pitch_) * (1.0f - std::exp(-std::max(dt, 0.0f) / f.damping));
    else pitch_ = rest;
    // The lines are hard: the easing never lets the group cross them.
    pitch_ = range.clamp(pitch_);
    rot = pitchedUp(rot, pitch_);
  }
  shotPosition_ = pos;
  shotRotation_ = rot;
}

namespace {
// The shake's decay (1/e after this long) and its two wobbles, a few
// hertz apart so that the motion does not repeat in a line.
constexpr float kShakeDecay = VirtualCamera::kShakeTime / 3.0f;
constexpr float kShakeHzX = 13.0f;
constexpr float kShakeHzY = 17.0f;
}  // namespace

void VirtualCamera::addImpulse(float metres) {
  if (!(metres > 0.0f)) return;
  const float a = std::min(metres, kMaxImpulse);
  Impulse* slot = &impulses_[0];
  for (Impulse& i : impulses_) {
    const float now = i.amplitude * stable::exp(-i.age / kShakeDecay);
    const float weakest = slot->amplitude * stable::exp(-slot->age / kShakeDecay);
    if (i.amplitude == 0.0f || now < weakest) slot = &i;
    if (i.amplitude == 0.0f) break;
  }
  *slot = {a, 0.0f};
}

void VirtualCamera::advanceShake(float dt) {
  if (!(dt > 0.0f)) return;
  for (Impulse& i : impulses_) {
    if (i.amplitude == 0.0f) continue;
    i.age += dt;
    if (i.age >= kShakeTime) i = {};
  }
}

Vec3 VirtualCamera::shakeOffset() const {
  Vec3 out{};
  for (const Impulse& i : impulses_) {
    if (i.amplitude == 0.0f) continue;
    // Starts from the shot (sine at 0) and fades to nothing by kShakeTime.
    const float fade = 1.0f - i.age / kShakeTime;
    const float a = i.amplitude * stable::exp(-i.age / kShakeDecay) * fade;
    out.x += a * stable::sin(2.0f * kPi * kShakeHzX * i.age);
    out.y += a * 0.7f * stable::sin(2.0f * kPi * kShakeHzY * i.age + 1.0f);
  }
  return out;
}

void VirtualCamera::fields(FieldVisitor& v) {
  field(v, "priority", priority);
  field(v, "follow", follow);
  field(v, "lookAt", lookAt);
  field(v, "fieldOfView", fieldOfView);
  field(v, "followOffset", stage_.followOffset);
  field(v, "frameTargets", framing.targets);
  field(v, "frameTilt", framing.tilt);
  field(v, "frameWidth", framing.width);
  field(v, "frameSize", framing.size);
  field(v, "frameTop", framing.top);
  field(v, "frameBottom", framing.bottom);
  field(v, "frameDamping", framing.damping);
}

void VirtualCamera::dumpState(nlohmann::json& out) const {
  out["fieldOfView"] = fieldOfView;
  out["priority"] = priority;
  const CameraSystem* s = CameraSystem::current();
  out["live"] = s && s->live() == this;
}

namespace {
// A framing group of the main scene: the pair, a few of their parts.
constexpr std::size_t kGroupRoom = 8;
constexpr std::size_t kGroupColliderRoom = 64;
}  // namespace

VirtualCamera::VirtualCamera() {
  group_.reserve(kGroupRoom);
  groupBounds_.reserve(kGroupRoom, kGroupColliderRoom);
}

void VirtualCamera::onCreate() {
  group_.reserve(framing.targets.size());
  groupBounds_.reserve(framing.targets.size(), kGroupColliderRoom);
  if (CameraSystem* s = CameraSystem::current()) s->add(*this);
}

// -------------------------------------------------------------- CameraSystem

CameraSystem* CameraSystem::current() {
  Engine* e = Engine::current();
  return e ? e->findSystem<CameraSystem>() : nullptr;
}

void CameraSystem::add(VirtualCamera& camera) {
  for (auto& e : cameras_)
    if (e.camera.get() == &camera) return;
  cameras_.push_back({Ref<VirtualCamera>(&camera), false, 0});
}

void CameraSystem::sceneUnloading() {
  // Cameras of the old scene are gone with it; persistent ones stay listed.
  std::erase_if(cameras_, [](const Entry& e) { return !e.camera.get(); });
}

VirtualCamera* CameraSystem::pick() {
  std::erase_if(cameras_, [](const Entry& e) { return !e.camera.get(); });
  VirtualCamera* best = nullptr;
  std::uint64_t bestStamp = 0;
  for (auto& e : cameras_) {
    VirtualCamera* c = e.camera.get();
    bool liveNow = c->isActiveAndEnabled() && !c->destroyRequested();
    if (liveNow && !e.wasLive) e.activated = ++clock_;  // cameras met in one frame: creation order
    e.wasLive = liveNow;
    if (!liveNow) continue;
    if (!best || c->priority > best->priority || (c->priority == best->priority && e.activated > bestStamp)) {
      best = c;
      bestStamp = e.activated;
    }
  }
  return best;
}

void CameraSystem::lateFrame() {
  VirtualCamera* cam = pick();
  bool fresh = cam != live_.get();
  live_ = cam;
  if (Camera* m = Camera::main()) main_ = m;
  Camera* mainCam = main_.get();
  if (!cam || !mainCam) return;
  Engine& e = engine();
  float aspect = e.app().screenHeight > 0
                     ? static_cast<float>(e.app().screenWidth) / static_cast<float>(e.app().screenHeight)
                     : 9.0f / 16.0f;
  cam->updateShot(aspect, e.time().deltaTime, fresh);
  cam->advanceShake(e.time().deltaTime);
  GameObject& g = mainCam->gameObject();
  // The shake on top of the shot, in the shot's own axes.
  const Vec3 shake = cam->shakeOffset();
  g.setPosition(shake == Vec3{} ? cam->shotPosition() : cam->shotPosition() + cam->shotRotation().rotate(shake));
  g.setRotation(cam->shotRotation());
  mainCam->fieldOfView = cam->fieldOfView;
}

CameraSystem& installCameras(Engine& engine) {
  if (auto* s = engine.findSystem<CameraSystem>()) return *s;
  return static_cast<CameraSystem&>(engine.ownSystem(std::make_unique<CameraSystem>()));
}

}  // namespace sf
