#pragma once
// Shared between the physics sources only: Bullet's broadphase and Bullet's
// world, each with a cheaper way to a step's boxes and pairs that leaves the
// step's result as it was (broadphase.cpp says how and why).

#include <cstddef>
#include <vector>

#include "engine/physics/bullet.h"

namespace sf::physics_detail {

// Bullet's broadphase with the static colliders in its tree of fixed objects,
// put in at once and built balanced.
class Broadphase final : public btDbvtBroadphase {
 public:
  // Room for the static colliders of a long course (every laid road segment
  // brings a few dozen), so that rebuilding the fixed tree allocates nothing.
  Broadphase() {
    pending_.reserve(256);
    moving_.reserve(128);
    walk_.reserve(256);
    leaves_.reserve(2048);
    stack_.reserve(2048);
    tasks_.reserve(2048);
  }

  // The entries made while this is set are static colliders'.
  bool makingFixed = false;

  btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                 int mask, btDispatcher* dispatcher) override;

  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    settle();
    mend();
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    movingKnown_ = false;
  }

  void setAabb(btBroadphaseProxy* absProxy, const btVector3& lo, const btVector3& hi,
               btDispatcher* dispatcher) override;

  void calculateOverlappingPairs(btDispatcher* dispatcher) override {
    settle();
    mend();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    movingKnown_ = false;
  }
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, const btVector3& lo,
               const btVector3& hi) override {
    settle();
    mend();
    btDbvtBroadphase::rayTest(from, to, callback, lo, hi);
  }
  void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback) override {
    settle();
    mend();
    btDbvtBroadphase::aabbTest(lo, hi, callback);
  }

  // Puts the waiting static entries into the fixed tree, and finds their
  // pairs with the moving objects.
  void settle();

 private:
  // The boxes of the moving tree's inner nodes made to hold their leaves'
  // again, after setAabb changed leaves in place.
  void mend();
  // The pairs a moving entry's new box starts: every entry of either tree
  // whose box meets it, as Bullet's own walk of the two trees finds them.
  void findPairs(btDbvtProxy* proxy);
  static btScalar area(const btDbvtVolume& v);
  void takeApart(btDbvt& tree);
  void build(btDbvt& tree);
  static std::size_t split(std::vector<btDbvtNode*>::iterator first, std::vector<btDbvtNode*>::iterator last,
                           const btVector3& lo, const btVector3& hi);
  static btDbvtVolume merged(const btDbvtVolume& a, const btDbvtVolume& b);

  struct PairFinder final : btDbvt::ICollide {
    explicit PairFinder(Broadphase& bp) : broadphase(bp) {}
    void Process(const btDbvtNode* n) override {
      broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(n->data), proxy);
      ++broadphase.m_newpairs;
    }
    Broadphase& broadphase;
    btDbvtProxy* proxy = nullptr;
  };

  std::vector<btDbvtProxy*> pending_;  // made, not yet in the tree, in the order made
  // Scratch of a build.
  std::vector<btDbvtNode*> leaves_, stack_;
  struct Task {
    std::size_t begin, end;
    btDbvtNode* parent;
    int side;
  };
  std::vector<Task> tasks_;
  // The moving tree: a leaf moved in place leaves its inner nodes' boxes
  // stale until mend(); the entries in it, found again after the tree
  // changed its members.
  bool stale_ = false;
  bool movingKnown_ = false;
  struct Moving {
    const btDbvtVolume* box;  // its leaf's
    btDbvtProxy* proxy;
    int group, mask;
  };
  std::vector<Moving> moving_;
  std::vector<const btDbvtNode*> walk_;
};

// Bullet's world, whose step updates only the boxes of the bodies and of the
// triggers added since the last step.
class World final : public btDiscreteDynamicsWorld {
 public:
  World(btDispatcher* d, Broadphase* bp, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, bp, s, c), broadphase_(*bp) {
    bodies_.reserve(64);
    fresh_.reserve(256);
    order_.reserve(320);
    sorted_.reserve(64);
  }

  // Takes the island bookkeeping (made with btAlignedAlloc) in place of
  // Bullet's own; the world deletes it as it would its own.
  void useIslands(btSimulationIslandManager* islands);

  void addBody(btRigidBody* b, int group, int mask) {
    addRigidBody(b, group, mask);
    if (b->getBroadphaseHandle()) bodies_.push_back(b);
  }
  void removeBody(btRigidBody* b) {
    removeRigidBody(b);
    std::erase(bodies_, b);
  }
  // `fixed`: a static collider's, which goes to the fixed tree as it would
  // be after its first step (see Broadphase); the others' boxes are looked
  // at in the next step, in Bullet's order.
  void addCollider(btCollisionObject* o, int group, int mask, bool fixed);
  void removeCollider(btCollisionObject* o) {
    removeCollisionObject(o);
    std::erase(fresh_, o);
  }

  // Bullet's own refresh of every object's box at every step (tests).
  bool refreshEveryBox = false;

  void saveKinematicState(btScalar timeStep) override;

  // The bodies in the world in Bullet's order (the world array's).
  const std::vector<btRigidBody*>& bodiesInOrder();
  // The list the last bodiesInOrder() made.
  const std::vector<btRigidBody*>& sortedBodies() const { return sorted_; }

  void updateAabbs() override;

 private:
  Broadphase& broadphase_;
  std::vector<btRigidBody*> bodies_;       // in the world
  std::vector<btCollisionObject*> fresh_;  // colliders added since the last step
  std::vector<btCollisionObject*> order_;
  std::vector<btRigidBody*> sorted_;
  // The head of the list of entries set aside; only its links are used.
  btDbvtProxy aside_{btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, 0, 0};
};

}  // namespace sf::physics_detail
