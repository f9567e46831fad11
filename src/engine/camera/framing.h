#pragma once
// Framing arithmetic of the cameras: the world bounds of a group of objects
// (from their colliders), where those bounds land on the screen, and how much
// of the screen lies below the horizon of a level plane. The virtual cameras'
// framing stage (virtual_camera.h) composes its shots with it, and the
// auto-play bot measures the shots with the same functions.
//
// Screen shares: x from 0 at the left edge to 1 at the right, y from 0 at the
// top edge to 1 at the bottom.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/scene.h"

namespace sf {

struct Bounds3 {
  Vec3 min{}, max{};
  bool empty = true;
  // Grows the bounds to hold a sphere of `radius` about `p`.
  void add(Vec3 p, float radius = 0.0f);
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

// The world bounds of the colliders (trigger or not) on the objects and
// everything below them, active ones only; empty when there are none.
Bounds3 colliderBounds(std::span<GameObject* const> roots);

class Collider;

// colliderBounds for a group looked at frame after frame: the colliders under
// the roots are found once and found again only when the scene's structure
// changes (an object made, destroyed, switched on or off, re-parented, a
// component switched), so a frame walks no tree and tests no component's type.
// The bounds are the same to the bit as colliderBounds'. They are worked out
// again only when a collider's object moved (its world stamp) or its shape
// changed since the last look, by this group or by another one of the same
// roots in the scene (the camera and the bot watch the same pair).
class GroupBounds {
 public:
  Bounds3 of(std::span<GameObject* const> roots);
  // Room for a group of this size, so that looking it up takes no memory.
  void reserve(std::size_t roots, std::size_t colliders);

 private:
  struct Entry {
    const Collider* collider;
    std::uint8_t shape;
  };
  void collect(const GameObject& g);
  // What the bounds were worked out from: each collider's object's world
  // stamp and the collider's shape version.
  void takeStamps(std::vector<std::uint64_t>& into) const;

  const Scene* scene_ = nullptr;
  std::uint64_t structure_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<Entry> colliders_;
  std::vector<std::uint64_t> stamps_, seen_;
  Bounds3 bounds_;
  bool known_ = false;
};

// A camera pose and lens: the camera looks along its +Z, +Y up, +X right.
struct CameraView {
  Vec3 position{};
  Quat rotation{};
  float fieldOfView = 60.0f;    // vertical, degrees
  float aspect = 9.0f / 16.0f;  // width / height
};

struct ScreenRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  // False when a corner lies behind the camera (the shares mean nothing then).
  bool inFront = false;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  // Wholly on the screen.
  bool inside() const { return inFront && left >= 0 && right <= 1 && top >= 0 && bottom <= 1; }
};

// The screen rectangle that holds the eight projected corners of `b`.
ScreenRect projectBounds(const CameraView& view, const Bounds3& b);

// The share of the screen's height below the horizon of the plane y = `level`
// (the sea), for a camera without roll above that plane; 0 below it.
float belowHorizonShare(const CameraView& view, float level);

// The pitches (degrees, positive turns the camera up from `view`'s own
// rotation) that keep the vertical extent of `b` between the screen lines
// `top` and `bottom`. When the bounds are too tall for both, the top line
// wins: `most` equals `least`.
struct PitchRange {
  float least = 0, most = 0;
  float clamp(float pitch) const { return pitch < least ? least : pitch > most ? most : pitch; }
};
PitchRange pitchRange(const CameraView& view, const Bounds3& b, float top, float bottom);

// The camera's rotation turned up by `degrees` about its own X axis.
Quat pitchedUp(Quat rotation, float degrees);

}  // namespace sf
