#pragma once
// Virtual cameras. The live camera is the active, enabled one with the
// highest priority (ties: the most recently activated); each frame, after the
// after-update hooks, it places the scene's main camera.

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
  Ref<GameObject> follow;
  Ref<GameObject> lookAt;
  float fieldOfView = 60.0f;  // the lens' vertical field of view, degrees

  CameraFollowStage& followStage() { return stage_; }
  Vec3& followOffset() { return stage_.followOffset; }

  void fields(FieldVisitor& v) override;
  void dumpState(nlohmann::json& out) const override;
  void onCreate() override;

 private:
  CameraFollowStage stage_;
};

void registerCameraComponents();

}  // namespace sf
