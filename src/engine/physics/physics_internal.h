#pragma once
// Shared between the physics sources only: the head of the world's record
// behind a rigid body or collider component.

namespace sf {

class PhysicsWorld;

namespace physics_detail {

struct RecordHead {
  PhysicsWorld* world = nullptr;
  bool isBody = false;
};

inline PhysicsWorld* worldOf(const void* record) {
  return record ? static_cast<const RecordHead*>(record)->world : nullptr;
}

}  // namespace physics_detail
}  // namespace sf
