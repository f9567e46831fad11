// The islands and the solver's order: runs that do not depend on the shape
// of Bullet's trees, nor on the order in which its pair list joined bodies.
//
// Islands: Bullet's island bookkeeping, less its walk over every object at
// every step. Bullet numbers the objects that are neither static nor kinematic in
// the world array's order, joins touching ones into islands, and then marks
// each object with its island (static and kinematic ones with none). The
// objects of our colliders are all static, never change that, and have
// their marks set once as they enter the world (World::addCollider), to what
// the walk would set at every step; Bullet reads nothing else of a static
// object's marks than that they are negative. So the walk here visits the
// bodies alone, in the same order, and numbers, joins and marks the same.
//
// Bullet names each island after the body at the root of its joins, which
// depends on the order in which pairs were joined; here each is named after
// its first body, so that the solver takes the islands in the bodies' order.
//
// RoomySolver: Bullet's solver with room for the rows of a busy moment, taken
// when the world is made (at a load): two rag dolls going limp at once bring a few
// dozen bodies, joints and contacts into the solver in one step, and its
// lists would otherwise grow then, beyond the pools' largest blocks.

#include "engine/physics/islands.h"

#include <cstddef>

namespace sf::physics_detail {

void Islands::updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) {
  int index = 0;
  for (btRigidBody* o : world_.bodiesInOrder()) {
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
    o->setCompanionId(-1);
    o->setHitFraction(btScalar(1.));
  }
  initUnionFind(index);
  findUnions(dispatcher, colWorld);
}

void Islands::storeIslandActivationState(btCollisionWorld*) {
  // Bullet names each island after the body at the root of its joins, and
  // which one that is depends on the order in which pairs were joined (the
  // broadphase's pair list). The solver takes islands in the order of
  // their names; each is named after its first body instead.
  btUnionFind& joins = getUnionFind();
  const int n = joins.getNumElements();
  first_.assign(static_cast<std::size_t>(n), -1);
  named_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    int& first = first_[static_cast<std::size_t>(joins.find(i))];
    if (first < 0) first = i;
    named_[static_cast<std::size_t>(i)] = first;
  }
  for (int i = 0; i < n; ++i) joins.getElement(i).m_id = named_[static_cast<std::size_t>(i)];
  int index = 0;
  for (btRigidBody* o : world_.sortedBodies()) {
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(getUnionFind().find(index));
      getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
      o->setCompanionId(-1);
      ++index;
    } else {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
}

RoomySolver::RoomySolver() {
  m_tmpSolverBodyPool.reserve(128);
  m_tmpSolverContactConstraintPool.reserve(256);
  m_tmpSolverNonContactConstraintPool.reserve(256);
  m_tmpSolverContactFrictionConstraintPool.reserve(512);
  m_tmpConstraintSizesPool.reserve(64);
  m_orderTmpConstraintPool.reserve(512);
  m_orderNonContactConstraintPool.reserve(256);
  m_orderFrictionConstraintPool.reserve(512);
}

}  // namespace sf::physics_detail
