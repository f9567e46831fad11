#pragma once
// Picks the live virtual camera every frame (after the after-update hooks)
// and places the scene's main camera from it: the object tagged "MainCamera"
// with a Camera goes to the live camera's position and rotation and takes its
// field of view. While the main camera's object is switched off it is still
// placed, so that it shows the right view when it is switched on again.

#include <cstdint>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/ui.h"

namespace sf {

class CameraSystem final : public EngineSystem {
 public:
  static CameraSystem* current();
  // Room for the cameras of a scene, so that one going live takes no memory.
  CameraSystem() { cameras_.reserve(16); }

  void lateFrame() override;
  LatePhase latePhase() const override { return LatePhase::Cameras; }
  void sceneUnloading() override;

  void add(VirtualCamera& camera);
  // The live camera of the last frame, or nullptr.
  VirtualCamera* live() const { return live_.get(); }
  // Picks the live camera now, without placing anything.
  VirtualCamera* pick();

 private:
  struct Entry {
    Ref<VirtualCamera> camera;
    bool wasLive = false;
    std::uint64_t activated = 0;  // when it last became live; larger is later
  };
  std::vector<Entry> cameras_;  // in creation order
  std::uint64_t clock_ = 0;
  Ref<VirtualCamera> live_;
  Ref<Camera> main_;
};

CameraSystem& installCameras(Engine& engine);

}  // namespace sf
