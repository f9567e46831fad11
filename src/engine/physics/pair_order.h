#pragma once
// Shared between the physics sources only: Bullet's dispatcher with the pairs
// met, and the contact records kept, in an order of the scene's own
// (pair_order.cpp says why).

#include <cstdint>
#include <vector>

#include "engine/physics/bullet.h"

namespace sf::physics_detail {

class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) { order_.reserve(2048); }

  // Numbers each contact record as it is made.
  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;

  // Meets the pairs in the order of their objects' numbers, then puts the
  // contact records back in the order they were made.
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info, btDispatcher*) override;

 private:
  struct Meeting {
    std::uint64_t key;
    int index;
  };
  std::uint64_t made_ = 0;
  std::vector<Meeting> order_;
};

}  // namespace sf::physics_detail
