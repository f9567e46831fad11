#pragma once
// Shared between the physics sources only: Bullet's island bookkeeping with
// islands named and taken in an order of the scene's own, and Bullet's solver
// with room for a busy step (islands.cpp says why).

#include <vector>

#include "engine/physics/broadphase.h"
#include "engine/physics/bullet.h"

namespace sf::physics_detail {

// Bullet's island bookkeeping over the world's bodies alone.
class Islands final : public btSimulationIslandManager {
 public:
  explicit Islands(World& world) : world_(world) {
    first_.reserve(256);
    named_.reserve(256);
  }

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld*) override;

 private:
  World& world_;
  std::vector<int> first_, named_;  // by body: its island's first body
};

// Bullet's solver with room for the rows of a busy moment, taken when the
// world is made.
class RoomySolver final : public btSequentialImpulseConstraintSolver {
 public:
  RoomySolver();
};

}  // namespace sf::physics_detail
