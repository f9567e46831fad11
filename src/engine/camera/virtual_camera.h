#pragma once
// Virtual cameras. The live camera is the active, enabled one with the
// highest priority (ties: the most recently activated); each frame, after the
// after-update hooks, the camera system (camera_system.h) places the scene's
// main camera from it.

#include <cstdint>

#include "engine/core/scene.h"

namespace sf {

// The follow-offset stage: the camera sits at the follow target's position
// plus this offset (in world axes).
struct CameraFollowStage {
  Vec3 followOffset{0, 0, -10};
};

class VirtualCamera final : public Component {
 public:
  std::int32_t priority = 10;
  Ref<GameObject> follow;  // none: the camera sits at its own object's position
  Ref<GameObject> lookAt;  // none: the camera looks along world +Z
  float fieldOfView = 60.0f;  // the lens' vertical field of view, degrees

  CameraFollowStage& followStage() { return stage_; }
  Vec3& followOffset() { return stage_.followOffset; }

  // Where the camera puts the main camera this frame.
  Vec3 cameraPosition() const;
  Quat cameraRotation() const;

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;

 private:
  CameraFollowStage stage_;
};

// The rotation that turns +Z to `forward` with +Y up as far as it can.
Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

void registerCameraComponents();

}  // namespace sf
