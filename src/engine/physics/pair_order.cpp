// The pair order and the dispatcher: runs that do not depend on the shape of
// Bullet's trees.
//
// Dispatcher: Bullet's dispatcher, with the pairs met in an order of the
// scene's own and its list of contact records (manifolds) kept in the order
// they were made.
// Bullet meets the pairs in the order of its pair list, which follows the
// order in which the broadphase found them, which follows the shape of its
// trees; and a record that goes is replaced in the list by the last one, so
// the list's order depends on which went first. The solver takes contacts in
// the list's order (grouped by island): the runs would change whenever a
// collider anywhere changed the trees. Here the pairs meet in the order of
// their objects' numbers, each record is numbered as it is made, and after
// the pairs have met the list is put back in that order. (Bullet's own
// m_deterministicOverlappingPairs orders the pairs the same way but also
// hands the solver every island's contacts sorted by the objects' numbers:
// a fixed order that biased the solver, so that a pair landing on a target
// it carried was thrown sideways off the road in about one run in a
// thousand.)

#include "engine/physics/pair_order.h"

#include <algorithm>
#include <cstdint>

namespace sf::physics_detail {

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(a, b);
  // The number goes in the two figures Bullet only ever saves to a file.
  m->m_companionIdA = static_cast<int>(made_ >> 31);
  m->m_companionIdB = static_cast<int>(made_ & 0x7fffffff);
  ++made_;
  return m;
}

void Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info, btDispatcher*) {
  btBroadphasePairArray& all = pairs->getOverlappingPairArray();
  // A pair's lower number is its first object's (the pair cache keeps them so).
  order_.clear();
  for (int i = 0; i < all.size(); ++i) {
    const btBroadphasePair& p = all[i];
    const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.m_pProxy0->m_uniqueId)) << 32) |
                     static_cast<std::uint32_t>(p.m_pProxy1->m_uniqueId);
    order_.push_back({key, i});
  }
  std::sort(order_.begin(), order_.end(), [](const Meeting& x, const Meeting& y) { return x.key < y.key; });
  // Meeting creates and drops contact records, never pairs.
  for (const Meeting& m : order_) (*getNearCallback())(all[m.index], *this, info);
  const int n = getNumManifolds();
  if (n == 0) return;
  btPersistentManifold** list = getInternalManifoldPointer();
  std::sort(list, list + n, [](const btPersistentManifold* x, const btPersistentManifold* y) {
    return x->m_companionIdA != y->m_companionIdA ? x->m_companionIdA < y->m_companionIdA
                                                  : x->m_companionIdB < y->m_companionIdB;
  });
  for (int i = 0; i < n; ++i) list[i]->m_index1a = i;
}

}  // namespace sf::physics_detail
