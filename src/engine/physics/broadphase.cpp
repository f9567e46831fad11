// The broadphase and the step's boxes: a step whose cost does not grow with
// the props that rest, and whose result is the one Bullet's own would give.
//
// Broadphase: Bullet's broadphase with the static colliders in its tree of
// fixed objects, where they stay while they do not move, and built balanced.
// Bullet puts every new object into the tree of moving ones and moves it to
// the fixed tree once it rests; it inserts one object at a time, so a
// scene's props, made along the course in order, become a tree as deep as
// there are props, and every insertion and every moving body's visit walks
// it. Here a static collider gets its entry at once as it would be after its
// first step (its box grown by the contact threshold and the tree's margin),
// in the fixed tree; the entries made together (a scene's load) are put in
// when the broadphase is next used, medians first, which keeps the tree
// balanced; and the pairs they start with the moving objects are found then
// (two static colliders never make a pair). The step's result does not
// depend on the trees' shape (see Dispatcher).
//
// World: Bullet's world with a cheaper first part of the collision step.
// Bullet works out the box of every object anew at every step and hands it to the
// broadphase. Static colliders already sit in the broadphase's fixed tree
// with the box a step would give them (see Broadphase), and triggers get
// their box handed over whenever we place them (placeCollider); handing the
// same box over again changes nothing in the broadphase's pairs. So this
// step updates, in Bullet's own order, the bodies and the triggers added
// since the last step. An entry the step did not update is taken for resting
// and moved to the fixed tree, which Bullet then tidies a little at every
// step for a while (at the cost of the built tree's shape): the entries of
// colliders that would be taken for resting go out of the broadphase's lists
// into a list of their own instead. The broadphase's own calls keep working
// on them (it unlinks an entry through its neighbours, and the list's head
// here is a stand-in entry that never moves). A collider that does not move
// costs the step nothing.

#include "engine/physics/broadphase.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sf::physics_detail {

// ------------------------------------------------------------------ Broadphase

btBroadphaseProxy* Broadphase::createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user,
                                           int group, int mask, btDispatcher* dispatcher) {
  if (!makingFixed) {
    settle();
    mend();
    movingKnown_ = false;
    return btDbvtBroadphase::createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
  }
  // The box the world's first look would give it (updateSingleAabb).
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  auto* proxy =
      new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(lo - threshold, hi + threshold, user, group, mask);
  proxy->stage = STAGECOUNT;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = nullptr;
  proxy->links[0] = nullptr;
  proxy->links[1] = m_stageRoots[STAGECOUNT];
  if (m_stageRoots[STAGECOUNT]) m_stageRoots[STAGECOUNT]->links[0] = proxy;
  m_stageRoots[STAGECOUNT] = proxy;
  pending_.push_back(proxy);
  return proxy;
}

namespace {

// Bullet's lists of entries by stage (btDbvtBroadphase.cpp).
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

}  // namespace

// Bullet's setAabb, step for step, but for the moving tree: an entry whose
// box left its leaf's box gets the leaf's new box in place, where Bullet
// takes the leaf out of the tree and puts it back in; its pairs are looked
// for among the moving entries one by one (a few dozen) and in the fixed
// tree. The pairs found are the same (every entry whose box meets the new
// one), and the tree's shape, which the steps do not depend on, is left as
// it was; its inner boxes are mended before the tree is walked again.
void Broadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& lo, const btVector3& hi,
                         btDispatcher* dispatcher) {
  settle();
  auto* proxy = static_cast<btDbvtProxy*>(absProxy);
  if (proxy->stage == STAGECOUNT) {
    if (proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
      // Still within its entry: stays where it is, as a moving entry would.
      proxy->m_aabbMin = lo;
      proxy->m_aabbMax = hi;
      return;
    }
    mend();
    btDbvtBroadphase::setAabb(absProxy, lo, hi, dispatcher);
    movingKnown_ = false;
    return;
  }
  btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  btDbvtNode* leaf = proxy->leaf;
  bool moved = false;
  ++m_updates_call;
  if (Intersect(leaf->volume, box)) {
    const btVector3 delta = lo - proxy->m_aabbMin;
    btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
    if (delta[0] < 0) velocity[0] = -velocity[0];
    if (delta[1] < 0) velocity[1] = -velocity[1];
    if (delta[2] < 0) velocity[2] = -velocity[2];
    if (!leaf->volume.Contain(box)) {
      box.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
      box.SignedExpand(velocity);
      moved = true;
    }
  } else {
    moved = true;  // a jump: the box as it is
  }
  if (moved) {
    leaf->volume = box;
    stale_ = true;
    ++m_updates_done;
  }
  listRemove(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = lo;
  proxy->m_aabbMax = hi;
  proxy->stage = m_stageCurrent;
  listAppend(proxy, m_stageRoots[m_stageCurrent]);
  if (moved) {
    m_needcleanup = true;
    if (!m_deferedcollide) findPairs(proxy);
  }
}

void Broadphase::findPairs(btDbvtProxy* proxy) {
  const btDbvtVolume& box = proxy->leaf->volume;
  const int group = proxy->m_collisionFilterGroup;
  const int mask = proxy->m_collisionFilterMask;
  // The pair cache turns down pairs whose groups and masks do not meet
  // before anything else; they are passed by here at once.
  auto meets = [group, mask](const btBroadphaseProxy* other) {
    return (other->m_collisionFilterGroup & mask) && (group & other->m_collisionFilterMask);
  };
  auto meet = [this, proxy](btDbvtProxy* other) {
    m_paircache->addOverlappingPair(other, proxy);
    ++m_newpairs;
  };
  walk_.clear();
  if (m_sets[1].m_root) walk_.push_back(m_sets[1].m_root);
  while (!walk_.empty()) {
    const btDbvtNode* n = walk_.back();
    walk_.pop_back();
    if (!Intersect(n->volume, box)) continue;
    if (n->isinternal()) {
      walk_.push_back(n->childs[0]);
      walk_.push_back(n->childs[1]);
    } else if (auto* other = static_cast<btDbvtProxy*>(n->data); meets(other)) {
      meet(other);
    }
  }
  if (!movingKnown_) {
    moving_.clear();
    if (m_sets[0].m_root) walk_.push_back(m_sets[0].m_root);
    while (!walk_.empty()) {
      const btDbvtNode* n = walk_.back();
      walk_.pop_back();
      if (n->isinternal()) {
        walk_.push_back(n->childs[0]);
        walk_.push_back(n->childs[1]);
      } else {
        auto* p = static_cast<btDbvtProxy*>(n->data);
        moving_.push_back({&n->volume, p, p->m_collisionFilterGroup, p->m_collisionFilterMask});
      }
    }
    movingKnown_ = true;
  }
  for (const Moving& m : moving_)
    if ((m.group & mask) && (group & m.mask) && m.proxy != proxy && Intersect(*m.box, box)) meet(m.proxy);
}

void Broadphase::mend() {
  if (!stale_) return;
  stale_ = false;
  // Every node after its parent; mended backwards, children first.
  stack_.clear();
  if (m_sets[0].m_root) stack_.push_back(m_sets[0].m_root);
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    btDbvtNode* n = stack_[i];
    if (n->isinternal()) {
      stack_.push_back(n->childs[0]);
      stack_.push_back(n->childs[1]);
    }
  }
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if ((*it)->isinternal()) Merge((*it)->childs[0]->volume, (*it)->childs[1]->volume, (*it)->volume);
}

// Puts the waiting static entries into the fixed tree, and finds their
// pairs with the moving objects. A few (a road segment) go in one by one
// as Bullet inserts; many (a scene's load) make the tree be built anew.
void Broadphase::settle() {
  if (pending_.empty()) return;
  mend();
  btDbvt& fixed = m_sets[1];
  const btVector3 margin(gDbvtMargin, gDbvtMargin, gDbvtMargin);
  auto volumeOf = [&margin](const btDbvtProxy* p) {
    btDbvtVolume v = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
    v.Expand(margin);
    return v;
  };
  const std::size_t many = std::max<std::size_t>(16, static_cast<std::size_t>(fixed.m_leaves) / 4);
  if (pending_.size() < many) {
    for (btDbvtProxy* p : pending_) p->leaf = fixed.insert(volumeOf(p), p);
  } else {
    leaves_.clear();
    takeApart(fixed);
    for (btDbvtProxy* p : pending_) {
      auto* leaf = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
      leaf->volume = volumeOf(p);
      leaf->data = p;
      leaf->childs[1] = nullptr;
      p->leaf = leaf;
      leaves_.push_back(leaf);
    }
    fixed.m_leaves += static_cast<int>(pending_.size());
    build(fixed);
  }
  PairFinder finder(*this);
  for (btDbvtProxy* p : pending_) {
    finder.proxy = p;
    m_sets[0].collideTV(m_sets[0].m_root, p->leaf->volume, finder);
  }
  pending_.clear();
}

btScalar Broadphase::area(const btDbvtVolume& v) {
  const btVector3 e = v.Maxs() - v.Mins();
  return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
}

// The tree's leaves into leaves_; its inner nodes go back to Bullet's
// memory, as the tree would give them back.
void Broadphase::takeApart(btDbvt& tree) {
  if (!tree.m_root) return;
  stack_.clear();
  stack_.push_back(tree.m_root);
  while (!stack_.empty()) {
    btDbvtNode* n = stack_.back();
    stack_.pop_back();
    if (n->isleaf()) {
      leaves_.push_back(n);
      continue;
    }
    stack_.push_back(n->childs[0]);
    stack_.push_back(n->childs[1]);
    btAlignedFree(n);
  }
  tree.m_root = nullptr;
}

// The tree over leaves_ from the top down: each range of leaves parts
// where the two sides' boxes, weighted by how many they hold, have the
// least surface (the props on either side of the course and the roads
// between part first, so that a body on the course passes the props' boxes
// by at the top). The parting places are looked for among a few slices of
// the range's centres along each axis.
void Broadphase::build(btDbvt& tree) {
  tasks_.clear();
  tasks_.push_back({0, leaves_.size(), nullptr, 0});
  while (!tasks_.empty()) {
    const Task t = tasks_.back();
    tasks_.pop_back();
    const auto first = leaves_.begin() + static_cast<std::ptrdiff_t>(t.begin);
    const auto last = leaves_.begin() + static_cast<std::ptrdiff_t>(t.end);
    btDbvtNode* node = *first;
    std::size_t cut = t.begin;
    if (t.end - t.begin > 1) {
      node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
      node->volume = (*first)->volume;
      btVector3 lo = (*first)->volume.Center();
      btVector3 hi = lo;
      for (auto it = first + 1; it != last; ++it) {
        Merge(node->volume, (*it)->volume, node->volume);
        lo.setMin((*it)->volume.Center());
        hi.setMax((*it)->volume.Center());
      }
      cut = split(first, last, lo, hi) + t.begin;
    }
    node->parent = t.parent;
    if (t.parent) t.parent->childs[t.side] = node;
    else tree.m_root = node;
    if (t.end - t.begin > 1) {
      tasks_.push_back({t.begin, cut, node, 0});
      tasks_.push_back({cut, t.end, node, 1});
    }
  }
}

// Parts [first, last) in place; returns the size of the first part
// (between 1 and the range's size less one).
std::size_t Broadphase::split(std::vector<btDbvtNode*>::iterator first, std::vector<btDbvtNode*>::iterator last,
                              const btVector3& lo, const btVector3& hi) {
  constexpr int kSlices = 16;
  const std::size_t n = static_cast<std::size_t>(last - first);
  int bestAxis = -1;
  int bestCut = 0;
  btScalar bestCost = SIMD_INFINITY;
  auto sliceOf = [&lo](const btDbvtNode* leaf, int axis, btScalar scale) {
    return std::min(kSlices - 1, static_cast<int>((leaf->volume.Center()[axis] - lo[axis]) * scale));
  };
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar width = hi[axis] - lo[axis];
    if (!(width > 0)) continue;
    const btScalar scale = kSlices / width;
    btDbvtVolume box[kSlices];
    int count[kSlices] = {};
    for (auto it = first; it != last; ++it) {
      const int k = sliceOf(*it, axis, scale);
      box[k] = count[k]++ ? merged(box[k], (*it)->volume) : (*it)->volume;
    }
    // The upper side's weighted surface from each slice up.
    btScalar upper[kSlices] = {};
    btDbvtVolume acc;
    int above = 0;
    for (int k = kSlices - 1; k > 0; --k) {
      if (count[k]) acc = above ? merged(acc, box[k]) : box[k];
      above += count[k];
      upper[k] = above ? area(acc) * static_cast<btScalar>(above) : 0;
    }
    int below = 0;
    for (int k = 0; k < kSlices - 1; ++k) {
      if (count[k]) acc = below ? merged(acc, box[k]) : box[k];
      below += count[k];
      if (below == 0 || below == static_cast<int>(n)) continue;
      const btScalar cost = area(acc) * static_cast<btScalar>(below) + upper[k + 1];
      if (cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestCut = k + 1;
      }
    }
  }
  if (bestAxis < 0) return n / 2;  // all centres at one point: halves
  const btScalar scale = kSlices / (hi[bestAxis] - lo[bestAxis]);
  const auto middle =
      std::partition(first, last, [&](const btDbvtNode* leaf) { return sliceOf(leaf, bestAxis, scale) < bestCut; });
  return static_cast<std::size_t>(middle - first);
}

btDbvtVolume Broadphase::merged(const btDbvtVolume& a, const btDbvtVolume& b) {
  btDbvtVolume out;
  Merge(a, b, out);
  return out;
}

// ----------------------------------------------------------------------- World

void World::useIslands(btSimulationIslandManager* islands) {
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  m_islandManager = islands;
}

void World::addCollider(btCollisionObject* o, int group, int mask, bool fixed) {
  broadphase_.makingFixed = fixed;
  addCollisionObject(o, group, mask);
  broadphase_.makingFixed = false;
  // As Bullet's island bookkeeping leaves a static object at every step
  // (which it then no longer visits, see Islands).
  o->setIslandTag(-1);
  o->setCompanionId(-2);
  if (!fixed) fresh_.push_back(o);
}

// Bullet looks at every object for kinematic bodies to save; only bodies
// can be kinematic, and each saves its own state.
void World::saveKinematicState(btScalar timeStep) {
  for (btRigidBody* b : bodies_)
    if (b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject()) b->saveKinematicState(timeStep);
}

const std::vector<btRigidBody*>& World::bodiesInOrder() {
  sorted_.assign(bodies_.begin(), bodies_.end());
  std::sort(sorted_.begin(), sorted_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  return sorted_;
}

void World::updateAabbs() {
  if (refreshEveryBox) {
    fresh_.clear();
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  order_.assign(bodies_.begin(), bodies_.end());
  order_.insert(order_.end(), fresh_.begin(), fresh_.end());
  fresh_.clear();
  std::sort(order_.begin(), order_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  for (btCollisionObject* o : order_) updateSingleAabb(o);
  // The list the broadphase takes for resting when it next collides: the
  // colliders' entries go aside.
  btDbvtProxy*& resting = broadphase_.m_stageRoots[(broadphase_.m_stageCurrent + 1) % btDbvtBroadphase::STAGECOUNT];
  for (btDbvtProxy* p = resting; p;) {
    btDbvtProxy* next = p->links[1];
    if (static_cast<const btCollisionObject*>(p->m_clientObject)->getInternalType() ==
        btCollisionObject::CO_COLLISION_OBJECT) {
      if (p->links[0]) p->links[0]->links[1] = next;
      else resting = next;
      if (next) next->links[0] = p->links[0];
      p->links[0] = &aside_;
      p->links[1] = aside_.links[1];
      if (aside_.links[1]) aside_.links[1]->links[0] = p;
      aside_.links[1] = p;
    }
    p = next;
  }
}

}  // namespace sf::physics_detail
