#pragma once
// Virtual cameras. The live camera is the active, enabled one with the
// highest priority (ties: the most recently activated); each frame, after the
// after-update hooks, the camera system (camera_system.h) places the scene's
// main camera from it.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/camera/framing.h"
#include "engine/core/fields.h"
#include "engine/core/scene.h"

namespace sf {

// The follow-offset stage: the camera sits at the follow target's position
// plus this offset (in world axes).
struct CameraFollowStage {
  Vec3 followOffset{0, 0, -10};
};

// The framing stage: composes the shot around a group of objects (their
// colliders' bounds) after the follow and look-at stages have placed the
// camera. It is off while `targets` is empty.
struct CameraFramingStage {
  RefList<GameObject> targets;
  float tilt = 0.0f;  // degrees the camera turns up from where it looks at rest
  // Dolly: while a group `size` metres across would take less than `width` of
  // the screen's width, the camera moves in along its view (0: no dolly).
  float width = 0.0f;
  float size = 0.0f;
  // The group's screen bounds stay between these lines (shares of the screen
  // height from the top) by turning the camera up or down; between them the
  // camera eases back to its rest pitch with this time constant (seconds).
  float top = 0.0f;
  float bottom = 1.0f;
  float damping = 0.5f;
};

class VirtualCamera final : public Component {
 public:
  std::int32_t priority = 10;
  Ref<GameObject> follow;     // none: the camera sits at its own object's position
  Ref<GameObject> lookAt;     // none: the camera looks along world +Z
  float fieldOfView = 60.0f;  // the lens' vertical field of view, degrees
  CameraFramingStage framing;

  // Room for a framing group taken at load, when the camera is made: a camera
  // that goes live in the middle of play then takes no memory.
  VirtualCamera();

  CameraFollowStage& followStage() { return stage_; }
  Vec3& followOffset() { return stage_.followOffset; }

  // Where the follow and look-at stages put the camera this frame.
  Vec3 cameraPosition() const;
  Quat cameraRotation() const;

  // Composes this frame's shot for a screen of `aspect` (width / height)
  // after `dt` seconds since the last; `fresh` when the camera has just gone
  // live (the framing starts from its rest pitch, without easing).
  void updateShot(float aspect, float dt, bool fresh);
  // The shot: where the main camera goes and how it turns.
  Vec3 shotPosition() const { return shotPosition_; }
  Quat shotRotation() const { return shotRotation_; }

  // A knock on the camera: it shakes about its shot by up to `metres`
  // (clamped to kMaxImpulse), dying away over about kShakeTime seconds of
  // game time. Knocks add up, at most kImpulses at once (a further one takes
  // the weakest one's place). The shake moves only the main camera's
  // picture: the shot and the framing figures stay as they are.
  static constexpr int kImpulses = 4;
  static constexpr float kMaxImpulse = 2.0f;
  static constexpr float kShakeTime = 0.4f;
  void addImpulse(float metres);
  // Advances the shake by `dt` seconds (the camera system does, for the live camera).
  void advanceShake(float dt);
  // The shake now, in the camera's own axes (x right, y up), metres.
  Vec3 shakeOffset() const;

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;

 private:
  CameraFollowStage stage_;
  float pitch_ = 0.0f;              // the framing stage's turn up from the rest pitch, degrees
  std::vector<GameObject*> group_;  // the framing targets of this frame
  GroupBounds groupBounds_;         // their colliders, looked up once per scene change
  Vec3 shotPosition_{};
  Quat shotRotation_{};
  struct Impulse {
    float amplitude = 0.0f;  // metres at its start; 0 = none
    float age = 0.0f;        // seconds
  };
  std::array<Impulse, kImpulses> impulses_{};
};

// The rotation that turns +Z to `forward` with +Y up as far as it can.
Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

void registerCameraComponents();

}  // namespace sf
