#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/base/block_pool.h"
#include "engine/base/log.h"
#include "engine/base/stable_math.h"
#include "engine/physics/bullet.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics_internal.h"

namespace sf {

namespace {

using physics_detail::RecordHead;

// Collision groups. Bullet's default filters put kinematic and static objects
// in one group that never meets itself, so kinematic bodies would pass static
// triggers unseen: we use our own.
enum Group : int {
  kDynamic = 1 << 0,
  kStatic = 1 << 1,
  kKinematic = 1 << 2,
  kStaticTrigger = 1 << 3,
  kMovingTrigger = 1 << 4,  // a trigger that belongs to a rigid body
};

int maskOf(int group) {
  switch (group) {
    case kDynamic:
      return kStatic | kDynamic | kKinematic | kStaticTrigger | kMovingTrigger;
    case kKinematic:
      return kDynamic | kStaticTrigger | kMovingTrigger;
    case kStatic:
      return kDynamic | kMovingTrigger;
    case kStaticTrigger:
      return kDynamic | kKinematic;
    case kMovingTrigger:
      return kDynamic | kKinematic | kStatic;
    default:
      return 0;
  }
}

// A pair that touched in the last step stays touching while its closest
// point is within this distance, so that a resting contact whose distance
// hovers about zero does not begin again and again.
constexpr float kStaySlack = 0.01f;

// A kinematic body that moves less than this in a step stands still.
constexpr float kStillMove = 0.001f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat fromBt(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A length from designer data, made safe for Bullet: finite, positive.
float safeLength(float v, float minimum = 0.001f) {
  if (!std::isfinite(v)) return minimum;
  v = std::fabs(v);
  return v < minimum ? minimum : v;
}

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

enum class Kind { None, Child, Static, StaticTrigger, MovingTrigger };

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct BodyRec;

// What a collider's Bullet shape and placement were built from; a change
// rebuilds it.
struct Signature {
  ShapeType type = ShapeType::Box;
  Vec3 a{};  // box size / (radius, height, direction)
  std::string mesh;
  Vec3 scale{};
  Vec3 center{};
  bool trigger = false;
  const BodyRec* owner = nullptr;
  Vec3 relPos{};  // pose relative to the owner body (children and moving triggers)
  Quat relRot{};
  friend bool operator==(const Signature&, const Signature&) = default;
};

struct ColliderRec : RecordHead {
  Collider* comp = nullptr;
  std::uint64_t seq = 0;
  ShapeType shapeType = ShapeType::Box;  // of the component, found once
  Kind kind = Kind::None;
  BodyRec* owner = nullptr;
  Signature sig;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static or trigger colliders
  bool inWorld = false;
  std::uint64_t version = 0;
  const GameObject* parent = nullptr;
  bool warnedMesh = false;
  // What changed since the step last looked (kMoved, kRemade): the step
  // looks only at colliders told of a change, so one that nothing touched
  // costs it nothing.
  std::uint8_t changed = 0;
  std::uint64_t seenVersion = 0;  // the object's world stamp when last looked at
};

// A collider's object (or a parent) moved: its placement, scale and pose
// under its body may have changed.
constexpr std::uint8_t kMoved = 1;
// Its make-up changed (activation, parents, components, destruction, the
// shape's figures): its owner and kind may have changed too.
constexpr std::uint8_t kRemade = 2;

struct BodyRec : RecordHead {
  RigidBody* comp = nullptr;
  std::uint64_t seq = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRec*> children;  // in creation order, as in the compound
  bool inWorld = false;
  bool wanted = false;
  bool shapeDirty = true;
  bool placed = false;  // the pose was pushed from the object since it entered the world
  // Settings as applied to the Bullet body.
  bool kinematic = false;
  float mass = -1.0f;
  float drag = -1.0f;
  float angularDrag = -1.0f;
  float dampingStep = 0.0f;
  float sleepLinear = -1.0f;
  float sleepAngular = -1.0f;
  bool freeze = false;
  bool ccd = false;
  bool gravity = true;
  Vec3 gravityApplied{};
  bool warnedMass = false;
  // Change detection of the object's transform.
  std::uint64_t version = 0;
  const GameObject* parent = nullptr;
  btTransform written;  // the pose last written to the object
  bool hasWritten = false;
  int depth = 0;
};

struct JointRec {
  std::uint64_t id = 0;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  std::unique_ptr<btConeTwistConstraint> constraint;
  bool inWorld = false;
#if SF_SCENE_MEMORY_FROM_POOLS
  // Made when a rag doll goes limp, in the middle of play: from the blocks.
  static void* operator new(std::size_t size) { return poolAllocate(size, alignof(JointRec)); }
  static void operator delete(void* p) { poolRelease(p); }
#endif
};

// Bullet's broadphase with the static colliders in its tree of fixed
// objects, where they stay while they do not move, and built balanced.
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
class Broadphase final : public btDbvtBroadphase {
 public:
  // Room for the static colliders of a long course (every laid road segment
  // brings a few dozen), so that rebuilding the fixed tree allocates nothing.
  Broadphase() {
    pending_.reserve(256);
    leaves_.reserve(2048);
    stack_.reserve(2048);
    tasks_.reserve(2048);
  }

  // The entries made while this is set are static colliders'.
  bool makingFixed = false;

  btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                 int mask, btDispatcher* dispatcher) override {
    if (!makingFixed) {
      settle();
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

  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    settle();
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
  }

  void setAabb(btBroadphaseProxy* absProxy, const btVector3& lo, const btVector3& hi,
               btDispatcher* dispatcher) override {
    settle();
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage == STAGECOUNT && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
      // Still within its entry: stays where it is, as a moving entry would.
      proxy->m_aabbMin = lo;
      proxy->m_aabbMax = hi;
      return;
    }
    btDbvtBroadphase::setAabb(absProxy, lo, hi, dispatcher);
  }

  void calculateOverlappingPairs(btDispatcher* dispatcher) override {
    settle();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  }
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, const btVector3& lo,
               const btVector3& hi) override {
    settle();
    btDbvtBroadphase::rayTest(from, to, callback, lo, hi);
  }
  void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback) override {
    settle();
    btDbvtBroadphase::aabbTest(lo, hi, callback);
  }

  // Puts the waiting static entries into the fixed tree, and finds their
  // pairs with the moving objects. A few (a road segment) go in one by one
  // as Bullet inserts; many (a scene's load) make the tree be built anew.
  void settle() {
    if (pending_.empty()) return;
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

 private:
  static btScalar area(const btDbvtVolume& v) {
    const btVector3 e = v.Maxs() - v.Mins();
    return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
  }

  // The tree's leaves into leaves_; its inner nodes go back to Bullet's
  // memory, as the tree would give them back.
  void takeApart(btDbvt& tree) {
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
  void build(btDbvt& tree) {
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
  static std::size_t split(std::vector<btDbvtNode*>::iterator first, std::vector<btDbvtNode*>::iterator last,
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

  static btDbvtVolume merged(const btDbvtVolume& a, const btDbvtVolume& b) {
    btDbvtVolume out;
    Merge(a, b, out);
    return out;
  }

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
};

// Bullet's world with a cheaper first part of the collision step. Bullet
// works out the box of every object anew at every step and hands it to the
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
  void useIslands(btSimulationIslandManager* islands) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = islands;
  }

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
  void addCollider(btCollisionObject* o, int group, int mask, bool fixed) {
    broadphase_.makingFixed = fixed;
    addCollisionObject(o, group, mask);
    broadphase_.makingFixed = false;
    // As Bullet's island bookkeeping leaves a static object at every step
    // (which it then no longer visits, see Islands).
    o->setIslandTag(-1);
    o->setCompanionId(-2);
    if (!fixed) fresh_.push_back(o);
  }
  void removeCollider(btCollisionObject* o) {
    removeCollisionObject(o);
    std::erase(fresh_, o);
  }

  bool refreshEveryBox = false;

  // Bullet looks at every object for kinematic bodies to save; only bodies
  // can be kinematic, and each saves its own state.
  void saveKinematicState(btScalar timeStep) override {
    for (btRigidBody* b : bodies_)
      if (b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject()) b->saveKinematicState(timeStep);
  }

  // The bodies in the world in Bullet's order (the world array's).
  const std::vector<btRigidBody*>& bodiesInOrder() {
    sorted_.assign(bodies_.begin(), bodies_.end());
    std::sort(sorted_.begin(), sorted_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
      return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    return sorted_;
  }
  const std::vector<btRigidBody*>& sortedBodies() const { return sorted_; }

  void updateAabbs() override {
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

 private:
  Broadphase& broadphase_;
  std::vector<btRigidBody*> bodies_;       // in the world
  std::vector<btCollisionObject*> fresh_;  // colliders added since the last step
  std::vector<btCollisionObject*> order_;
  std::vector<btRigidBody*> sorted_;
  // The head of the list of entries set aside; only its links are used.
  btDbvtProxy aside_{btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, 0, 0};
};

// Bullet's dispatcher, with the pairs met in an order of the scene's own and
// its list of contact records (manifolds) kept in the order they were made.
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
class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) { order_.reserve(2048); }

  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override {
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(a, b);
    // The number goes in the two figures Bullet only ever saves to a file.
    m->m_companionIdA = static_cast<int>(made_ >> 31);
    m->m_companionIdB = static_cast<int>(made_ & 0x7fffffff);
    ++made_;
    return m;
  }

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info, btDispatcher*) override {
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

 private:
  struct Meeting {
    std::uint64_t key;
    int index;
  };
  std::uint64_t made_ = 0;
  std::vector<Meeting> order_;
};

// Bullet's island bookkeeping, less its walk over every object at every
// step. Bullet numbers the objects that are neither static nor kinematic in
// the world array's order, joins touching ones into islands, and then marks
// each object with its island (static and kinematic ones with none). The
// objects of our colliders are all static, never change that, and have
// their marks set once as they enter the world (World::addCollider), to what
// the walk would set at every step; Bullet reads nothing else of a static
// object's marks than that they are negative. So the walk here visits the
// bodies alone, in the same order, and numbers, joins and marks the same.
class Islands final : public btSimulationIslandManager {
 public:
  explicit Islands(World& world) : world_(world) {
    first_.reserve(256);
    named_.reserve(256);
  }

  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    int index = 0;
    for (btRigidBody* o : world_.bodiesInOrder()) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld*) override {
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

 private:
  World& world_;
  std::vector<int> first_, named_;  // by body: its island's first body
};

// Bullet's solver with room for the rows of a busy moment, taken when the
// world is made (at a load): two rag dolls going limp at once bring a few
// dozen bodies, joints and contacts into the solver in one step, and its
// lists would otherwise grow then, beyond the pools' largest blocks.
class RoomySolver final : public btSequentialImpulseConstraintSolver {
 public:
  RoomySolver() {
    m_tmpSolverBodyPool.reserve(128);
    m_tmpSolverContactConstraintPool.reserve(256);
    m_tmpSolverNonContactConstraintPool.reserve(256);
    m_tmpSolverContactFrictionConstraintPool.reserve(512);
    m_tmpConstraintSizesPool.reserve(64);
    m_orderTmpConstraintPool.reserve(512);
    m_orderNonContactConstraintPool.reserve(256);
    m_orderFrictionConstraintPool.reserve(512);
  }
};

// The Bullet objects of one world. A fresh one per scene load: a reused world
// carries solver and cache state from the previous run. The collision
// configuration (the pair algorithms and the pools their records and contact
// manifolds come from) holds no state of a run once its world is gone, and
// is kept: making it anew fills megabytes of pool at every reload.
struct Bullet {
  explicit Bullet(btCollisionConfiguration& config)
      : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    // The trees' walk stacks start small and double when a walk goes deep
    // (beyond the pools' largest block): room for the deepest walks now.
    for (btDbvt& tree : broadphase.m_sets) tree.m_stkStack.reserve(1024);
    world.useIslands(new (btAlignedAlloc(sizeof(Islands), 16)) Islands(world));
    // A run must not depend on the shape of the broadphase's trees (a prop
    // far away changes it; see Dispatcher): pairs whose boxes parted all go
    // at the next step, not the tenth of the list that Bullet looks at per
    // step, a tenth that depends on the list's order.
    broadphase.m_cupdates = 100;
  }
  Dispatcher dispatcher;
  Broadphase broadphase;
  RoomySolver solver;
  World world;
};

const BodyRec* ownerBody(const void* p) {
  if (!p) return nullptr;
  auto* h = static_cast<const RecordHead*>(p);
  if (h->isBody) return static_cast<const BodyRec*>(h);
  return static_cast<const ColliderRec*>(h)->owner;
}

// The collider behind a contact point of a Bullet object.
ColliderRec* colliderAt(const btCollisionObject* o, int index) {
  if (!o || !o->getUserPointer()) return nullptr;
  auto* h = static_cast<RecordHead*>(o->getUserPointer());
  if (!h->isBody) return static_cast<ColliderRec*>(h);
  auto* b = static_cast<BodyRec*>(h);
  if (index >= 0 && static_cast<std::size_t>(index) < b->children.size()) return b->children[index];
  if (b->children.size() == 1) return b->children[0];
  return nullptr;
}

// Friction and bounciness of two touching colliders: the averages.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  ColliderRec* c0 = colliderAt(w0->getCollisionObject(), index0);
  ColliderRec* c1 = colliderAt(w1->getCollisionObject(), index1);
  if (c0 && c1 && c0->comp && c1->comp) {
    float f = 0.5f * (c0->comp->friction + c1->comp->friction);
    float r = 0.5f * (c0->comp->bounciness + c1->comp->bounciness);
    cp.m_combinedFriction = std::isfinite(f) ? std::clamp(f, 0.0f, 10.0f) : 0.0f;
    cp.m_combinedRestitution = std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
  }
  return false;
}

// An object's world pose: the object keeps it until it or a parent moves.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

WorldPose worldPose(const GameObject& g) { return {g.position(), g.rotation(), g.lossyScale()}; }

bool isAncestor(const GameObject* a, const GameObject* b) {
  for (const GameObject* g = b ? b->parent() : nullptr; g; g = g->parent())
    if (g == a) return true;
  return false;
}

}  // namespace

struct PhysicsWorld::Impl {
  // Group and mask, plus: no pairs inside one body, and no collisions between
  // a body and the bodies of its parents or children (a character's rag-dolls
  // sit inside its own capsule). Once seen related, two bodies never collide.
  struct Filter final : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
      auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
      const BodyRec* b0 = ownerBody(o0->getUserPointer());
      const BodyRec* b1 = ownerBody(o1->getUserPointer());
      if (!b0 || !b1) return true;
      if (b0 == b1) return false;
      const std::pair<std::uint64_t, std::uint64_t> key = std::minmax(b0->seq, b1->seq);
      auto at = std::lower_bound(impl->related.begin(), impl->related.end(), key);
      if (at != impl->related.end() && *at == key) return false;
      const GameObject* g0 = &b0->comp->gameObject();
      const GameObject* g1 = &b1->comp->gameObject();
      if (isAncestor(g0, g1) || isAncestor(g1, g0)) {
        impl->related.insert(at, key);
        return false;
      }
      return true;
    }
  };

  PhysicsWorld* self = nullptr;
  Engine* engine = nullptr;
  std::unique_ptr<btDefaultCollisionConfiguration> config;  // outlives each world
  std::unique_ptr<Bullet> bullet;
  Filter filter;
  std::vector<std::unique_ptr<BodyRec>> bodies;         // creation order
  std::vector<std::unique_ptr<ColliderRec>> colliders;  // creation order
  // Colliders told of a change since the last step, and (during a step)
  // those being looked at, in creation order.
  std::vector<ColliderRec*> changed, looking;
  std::vector<ColliderRec*> movingTriggers;  // creation order
  bool collidersRemoved = false;             // records without a component wait in `colliders`
  bool lookAtEvery = false;                  // look at every collider at every step (tests)
  bool reshapeTrees = false;                 // rebuild the broadphase's trees at every step (tests)
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<std::unique_ptr<btCollisionShape>> graveyard;
  // Pairs of bodies seen related (one inside the other), sorted.
  mutable std::vector<std::pair<std::uint64_t, std::uint64_t>> related;
  // Collider pairs touching after the last step, sorted by their creation
  // numbers; flat arrays reused by every step, so that contacts allocate nothing.
  struct Touch {
    std::pair<std::uint64_t, std::uint64_t> key;
    bool trigger = false;
  };
  std::vector<Touch> touching, touchingNext;
  std::uint64_t nextSeq = 1;
  std::uint64_t nextJoint = 1;
  std::uint64_t steps = 0;
  std::uint64_t loadCount = ~std::uint64_t{0};
  bool resetPending = false;
  bool freshWorld = false;  // made at the unload: the next step keeps it
  bool sizePools = false;   // after the next step: headroom in the block pools
  bool refusedPose = false;
  bool profiling = false;
  bool refreshEveryBox = false;  // kept for the next world
  PhysicsWorld::StepProfile stepProfile;
  Vec3 gravity{0, -9.81f, 0};
  float step = 0.02f;

  Scene& scene() { return engine ? engine->scene() : sf::scene(); }

  void newWorld() {
    physics_detail::installBulletPools();
    bullet.reset();
    if (!config) config = std::make_unique<btDefaultCollisionConfiguration>();
    bullet = std::make_unique<Bullet>(*config);
    bullet->world.refreshEveryBox = refreshEveryBox;
    filter.impl = this;
    bullet->world.getPairCache()->setOverlapFilterCallback(&filter);
    bullet->world.setGravity(bt(gravity));
    bullet->world.getSolverInfo().m_splitImpulse = 1;
  }

  // ------------------------------------------------------------ world membership

  void removeJointsOf(BodyRec& b) {
    for (auto& j : joints)
      if (j->inWorld && (j->a == &b || j->b == &b)) {
        bullet->world.removeConstraint(j->constraint.get());
        j->inWorld = false;
      }
  }

  // Bodies resting on an object that leaves the world would otherwise sleep
  // on in the air.
  void wakeTouching(const btCollisionObject* o) {
    btDispatcher& d = bullet->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
      btPersistentManifold* m = d.getManifoldByIndexInternal(i);
      const btCollisionObject* other = m->getBody0() == o   ? m->getBody1()
                                       : m->getBody1() == o ? m->getBody0()
                                                            : nullptr;
      if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
  }

  void removeFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    wakeTouching(b.body.get());
    removeJointsOf(b);
    bullet->world.removeBody(b.body.get());
    b.inWorld = false;
    // Moving triggers of the body go out with it.
    for (ColliderRec* c : movingTriggers)
      if (c->owner == &b) removeFromWorld(*c);
  }

  void noteChanged(ColliderRec& c, std::uint8_t what) {
    if (!c.changed) changed.push_back(&c);
    c.changed |= what;
  }

  void removeFromWorld(ColliderRec& c) {
    if (!c.inWorld) return;
    if (c.kind == Kind::Static) wakeTouching(c.object.get());
    bullet->world.removeCollider(c.object.get());
    c.inWorld = false;
  }

  void addToWorld(BodyRec& b) {
    if (b.inWorld) return;
    int group = b.kinematic ? kKinematic : kDynamic;
    bullet->world.addBody(b.body.get(), group, maskOf(group));
    b.inWorld = true;
    b.placed = false;
    if (b.kinematic) {
      b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      b.body->forceActivationState(ACTIVE_TAG);
      b.body->setDeactivationTime(0);
    }
    applyBodyGravity(b);
  }

  void addToWorld(ColliderRec& c) {
    if (c.inWorld || !c.object) return;
    int group = c.kind == Kind::Static ? kStatic : c.kind == Kind::StaticTrigger ? kStaticTrigger : kMovingTrigger;
    bullet->world.addCollider(c.object.get(), group, maskOf(group), c.kind != Kind::MovingTrigger);
    c.inWorld = true;
    if (c.kind == Kind::Static) c.object->setActivationState(ISLAND_SLEEPING);
  }

  void applyBodyGravity(BodyRec& b) {
    RigidBody& rb = *b.comp;
    b.gravity = rb.useGravity;
    b.gravityApplied = gravity;
    if (!b.inWorld) return;
    b.body->setGravity(rb.useGravity && !b.kinematic ? bt(gravity) : btVector3(0, 0, 0));
  }

  // Drops every Bullet object from the world and starts a fresh world (or
  // keeps the world, when it was made fresh at the unload and nothing has
  // been added to it since); the records stay and are added again at the
  // next step, in creation order.
  void resetWorld(bool makeWorld = true) {
    for (auto& j : joints)
      if (j->inWorld) {
        bullet->world.removeConstraint(j->constraint.get());
        j->inWorld = false;
      }
    for (auto& b : bodies) removeFromWorld(*b);
    for (auto& c : colliders) removeFromWorld(*c);
    // Colliders attach again at the next step, statics first, in creation order.
    for (auto& c : colliders) detach(*c);
    if (makeWorld) newWorld();
    touching.clear();
    for (auto& b : bodies) {
      b->placed = false;
      b->hasWritten = false;
    }
    for (auto& c : colliders) {
      c->version = ~std::uint64_t{0};
      noteChanged(*c, kRemade);
    }
  }

  // ------------------------------------------------------------------- shapes

  std::unique_ptr<btCollisionShape> makeShape(ColliderRec& rec, const Signature& s) {
    Vec3 sc{safeLength(s.scale.x, 1e-4f), safeLength(s.scale.y, 1e-4f), safeLength(s.scale.z, 1e-4f)};
    auto box = [&](Vec3 size) -> std::unique_ptr<btCollisionShape> {
      btVector3 half(safeLength(size.x * sc.x * 0.5f), safeLength(size.y * sc.y * 0.5f),
                     safeLength(size.z * sc.z * 0.5f));
      auto shape = std::make_unique<btBoxShape>(half);
      float smallest = std::min({half.x(), half.y(), half.z()});
      shape->setMargin(std::min(0.04f, smallest * 0.2f));
      return shape;
    };
    auto sphere = [&](float r) -> std::unique_ptr<btCollisionShape> {
      return std::make_unique<btSphereShape>(safeLength(r * std::max({sc.x, sc.y, sc.z})));
    };
    auto capsule = [&](float r, float h, int dir) -> std::unique_ptr<btCollisionShape> {
      if (dir < 0 || dir > 2) dir = 1;
      float axisScale = dir == 0 ? sc.x : dir == 1 ? sc.y : sc.z;
      float radialScale = dir == 0 ? maxAbs(sc.y, sc.z) : dir == 1 ? maxAbs(sc.x, sc.z) : maxAbs(sc.x, sc.y);
      float radius = safeLength(r * radialScale);
      float height = std::isfinite(h) ? std::fabs(h) * axisScale : 0.0f;
      float cylinder = std::max(0.0f, height - 2.0f * radius);
      if (dir == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
      if (dir == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      return std::make_unique<btCapsuleShape>(radius, cylinder);
    };
    switch (s.type) {
      case ShapeType::Box:
        return box(s.a);
      case ShapeType::Sphere:
        return sphere(s.a.x);
      case ShapeType::Capsule:
        return capsule(s.a.x, s.a.y, static_cast<int>(s.a.z));
      case ShapeType::Mesh:
        break;
    }
    // Unit meshes of the simple shapes, as convex hulls.
    const std::string& m = s.mesh;
    if (m == "box") return box({1, 1, 1});
    if (m == "sphere") return sphere(0.5f);
    if (m == "capsule") return capsule(0.5f, 2.0f, 1);
    if (m == "cylinder")
      return std::make_unique<btCylinderShape>(
          btVector3(safeLength(0.5f * sc.x), safeLength(1.0f * sc.y), safeLength(0.5f * sc.z)));
    if (m == "cone") return std::make_unique<btConeShape>(safeLength(0.5f * maxAbs(sc.x, sc.z)), safeLength(sc.y));
    if (m == "plane") return box({10, 0.01f, 10});
    if (m == "quad") return box({1, 1, 0.01f});
    if (!rec.warnedMesh) {
      rec.warnedMesh = true;
      Log::error("MeshCollider on \"" + rec.comp->gameObject().path() + "\": unknown mesh \"" + m +
                 "\", using a unit box");
    }
    return box({1, 1, 1});
  }

  // The pose of `obj` relative to the object of `owner`, from local
  // transforms only, so that it stays the same while neither moves.
  static void relativePose(const GameObject& obj, const GameObject& ownerObj, Vec3& pos, Quat& rot) {
    // The chain from the owner down, on the stack (deeper ones take the heap).
    constexpr int kDeep = 64;
    const GameObject* shallow[kDeep];
    std::vector<const GameObject*> deep;
    int n = 0;
    for (const GameObject* g = &obj; g && g != &ownerObj; g = g->parent()) {
      if (n < kDeep) shallow[n] = g;
      else deep.push_back(g);
      ++n;
    }
    pos = {};
    rot = {};
    for (int i = n - 1; i >= 0; --i) {
      const GameObject* g = i < kDeep ? shallow[i] : deep[static_cast<std::size_t>(i - kDeep)];
      const GameObject* p = g->parent();
      Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
      pos = pos + rot.rotate(g->localPosition() * ps);
      rot = (rot * g->localRotation()).normalized();
    }
  }

  static ShapeType shapeTypeOf(Collider& c) {
    if (dynamic_cast<SphereCollider*>(&c)) return ShapeType::Sphere;
    if (dynamic_cast<CapsuleCollider*>(&c)) return ShapeType::Capsule;
    if (dynamic_cast<MeshCollider*>(&c)) return ShapeType::Mesh;
    return ShapeType::Box;
  }

  // The shape's own size figures, as the signature holds them.
  static Vec3 shapeFigures(const ColliderRec& rec) {
    Collider& c = *rec.comp;
    switch (rec.shapeType) {
      case ShapeType::Box:
        return static_cast<BoxCollider&>(c).size();
      case ShapeType::Sphere:
        return {static_cast<SphereCollider&>(c).radius(), 0, 0};
      case ShapeType::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int dir = cap.direction() >= 0 && cap.direction() <= 2 ? cap.direction() : 1;
        return {cap.radius(), cap.height(), static_cast<float>(dir)};
      }
      case ShapeType::Mesh:
        break;
    }
    return {};
  }

  Signature signatureOf(const ColliderRec& rec, Kind kind, const BodyRec* owner) {
    Collider& c = *rec.comp;
    Signature s;
    s.type = rec.shapeType;
    if (s.type == ShapeType::Mesh) s.mesh = static_cast<MeshCollider&>(c).mesh();
    else s.a = shapeFigures(rec);
    s.scale = scaleOf(c.gameObject());
    s.center = c.center();
    s.trigger = c.isTrigger();
    s.owner = owner;
    if (owner && (kind == Kind::Child || kind == Kind::MovingTrigger)) {
      relativePose(c.gameObject(), owner->comp->gameObject(), s.relPos, s.relRot);
    }
    return s;
  }

  static Vec3 scaleOf(const GameObject& g) { return g.lossyScale(); }

  // The centre offset of a collider in its own object's axes, scaled.
  static Vec3 scaledCenter(const Signature& s) { return s.center * s.scale; }

  static bool bySeq(const ColliderRec* x, const ColliderRec* y) { return x->seq < y->seq; }

  BodyRec* findOwner(const Collider& c) {
    for (const GameObject* g = &c.gameObject(); g; g = g->parent()) {
      if (auto* rb = g->getComponent<RigidBody>()) {
        auto* rec = static_cast<BodyRec*>(rb->record_);
        if (rec && rec->world == self && rec->wanted) return rec;
        return nullptr;  // the nearest body is not in this world: static
      }
    }
    return nullptr;
  }

  void detach(ColliderRec& c) {
    if (c.kind == Kind::MovingTrigger) std::erase(movingTriggers, &c);
    if (c.kind == Kind::Child && c.owner) {
      BodyRec& b = *c.owner;
      removeFromWorld(b);
      b.shapeDirty = true;
      std::erase(b.children, &c);
    }
    removeFromWorld(c);
    c.object.reset();
    if (c.shape) graveyard.push_back(std::move(c.shape));
    c.kind = Kind::None;
    c.owner = nullptr;
  }

  void attach(ColliderRec& c, Kind kind, BodyRec* owner, const Signature& s) {
    c.kind = kind;
    c.sig = s;
    c.owner = (kind == Kind::Child || kind == Kind::MovingTrigger) ? owner : nullptr;
    if (kind == Kind::None) return;
    c.shape = makeShape(c, s);
    if (kind == Kind::Child) {
      BodyRec& b = *owner;
      removeFromWorld(b);
      b.shapeDirty = true;
      b.children.insert(std::lower_bound(b.children.begin(), b.children.end(), &c, bySeq), &c);
      return;
    }
    if (kind == Kind::MovingTrigger)
      movingTriggers.insert(std::lower_bound(movingTriggers.begin(), movingTriggers.end(), &c, bySeq), &c);
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(&c);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kind != Kind::Static) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.version = ~std::uint64_t{0};
    placeCollider(c);
    if (kind == Kind::Static || kind == Kind::StaticTrigger || (owner && owner->inWorld)) addToWorld(c);
  }

  // Sets the pose of a static or trigger collider's own Bullet object.
  void placeCollider(ColliderRec& c) {
    if (!c.object) return;
    btTransform t;
    if (c.kind == Kind::MovingTrigger && c.owner) {
      btTransform rel(bt(c.sig.relRot), bt(c.sig.relPos + c.sig.relRot.rotate(scaledCenter(c.sig))));
      t = c.owner->body->getWorldTransform() * rel;
    } else {
      WorldPose w = worldPose(c.comp->gameObject());
      t = btTransform(bt(w.rotation), bt(w.position + w.rotation.rotate(scaledCenter(c.sig))));
    }
    if (!usable(t)) {
      refusePose(c.comp->gameObject());
      if (c.inWorld) return;
      t.setIdentity();
    }
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    if (c.inWorld) bullet->world.updateSingleAabb(c.object.get());
  }

  // ------------------------------------------------------------------- bodies

  float effectiveMass(BodyRec& b) {
    float m = b.comp->mass;
    if (std::isfinite(m) && m > 0.0f) return m;
    if (!b.warnedMass) {
      b.warnedMass = true;
      Log::error("RigidBody on \"" + b.comp->gameObject().path() + "\": mass must be a positive number, using 1");
    }
    return 1.0f;
  }

  void applyMass(BodyRec& b) {
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      float m = effectiveMass(b);
      btVector3 inertia(0, 0, 0);
      if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
      if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0)) {
        float i = m * 0.1f;
        inertia = btVector3(i, i, i);
      }
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(m, inertia);
      body.updateInertiaTensor();
    }
    b.mass = b.comp->mass;
  }

  void applyCcd(BodyRec& b) {
    b.ccd = b.comp->continuousCollision;
    if (!b.ccd || !b.compound || b.compound->getNumChildShapes() == 0) {
      b.body->setCcdMotionThreshold(0);
      b.body->setCcdSweptSphereRadius(0);
      return;
    }
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    float smallest = std::max(0.001f, std::min({ext.x(), ext.y(), ext.z()}));
    b.body->setCcdMotionThreshold(smallest * 0.5f);
    b.body->setCcdSweptSphereRadius(smallest * 0.8f);
  }

  // Bullet's damping keeps (1 - d)^step of the velocity per step; the drag
  // of the designer keeps 1 / (1 + drag * step).
  static float dampingFor(float drag, float h) {
    if (!std::isfinite(drag) || drag <= 0.0f || h <= 0.0f) return 0.0f;
    double keep = 1.0 / (1.0 + static_cast<double>(drag) * h);
    double d = 1.0 - stable::pow(keep, 1.0 / h);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
  }

  void rebuildCompound(BodyRec& b) {
    auto fresh = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (ColliderRec* c : b.children) {
      const Signature& s = c->sig;
      btTransform t(bt(s.relRot), bt(s.relPos + s.relRot.rotate(scaledCenter(s))));
      fresh->addChildShape(t, c->shape.get());
    }
    b.body->setCollisionShape(fresh.get());
    b.compound = std::move(fresh);
    b.shapeDirty = false;
    applyMass(b);
    applyCcd(b);
  }

  void setKinematicNow(BodyRec& b, bool kin) {
    if (b.kinematic == kin) return;
    bool was = b.inWorld;
    removeFromWorld(b);
    btRigidBody& body = *b.body;
    b.kinematic = kin;
    if (kin) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    // From kinematic to dynamic the body keeps the velocity it was moved
    // with, so a limp rag-doll flies on.
    applyMass(b);
    if (was) addToWorld(b);
  }

  void syncBodySettings(BodyRec& b, float h) {
    RigidBody& rb = *b.comp;
    btRigidBody& body = *b.body;
    if (rb.isKinematic != b.kinematic) setKinematicNow(b, rb.isKinematic);
    if (rb.mass != b.mass) applyMass(b);
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || h != b.dampingStep) {
      b.drag = rb.drag;
      b.angularDrag = rb.angularDrag;
      b.dampingStep = h;
      body.setDamping(dampingFor(rb.drag, h), dampingFor(rb.angularDrag, h));
    }
    if (rb.sleepVelocity != b.sleepLinear || rb.sleepAngularVelocity != b.sleepAngular) {
      b.sleepLinear = rb.sleepVelocity;
      b.sleepAngular = rb.sleepAngularVelocity;
      float lin = std::isfinite(rb.sleepVelocity) ? std::max(0.0f, rb.sleepVelocity) : 0.0f;
      float ang = std::isfinite(rb.sleepAngularVelocity) ? std::max(0.0f, rb.sleepAngularVelocity) : 0.0f;
      body.setSleepingThresholds(lin, ang);
    }
    if (rb.freezeRotation != b.freeze) {
      b.freeze = rb.freezeRotation;
      body.setAngularFactor(b.freeze ? 0.0f : 1.0f);
      if (b.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (rb.continuousCollision != b.ccd) applyCcd(b);
    if (rb.useGravity != b.gravity || !(b.gravityApplied == gravity)) applyBodyGravity(b);
  }

  static btTransform poseOf(const GameObject& g) {
    WorldPose w = worldPose(g);
    return btTransform(bt(w.rotation), bt(w.position));
  }

  // A pose Bullet can take: game code may have written infinities or NaNs.
  static bool usable(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::fabs(o.x()) < 1e15f &&
           std::fabs(o.y()) < 1e15f && std::fabs(o.z()) < 1e15f && std::isfinite(q.x()) && std::isfinite(q.y()) &&
           std::isfinite(q.z()) && std::isfinite(q.w());
  }

  void refusePose(const GameObject& g) {
    if (refusedPose) return;
    refusedPose = true;
    Log::error("Physics: \"" + g.path() +
               "\" has a position or rotation that is not a finite number; the physics keeps its last pose");
  }

  // ------------------------------------------------------------------- step

  void sync(float h) {
    Scene& sc = scene();
    if (collidersRemoved) {
      // The records of removed colliders go in one pass.
      collidersRemoved = false;
      std::erase_if(changed, [](const ColliderRec* c) { return !c->comp; });
      std::erase_if(colliders, [](const std::unique_ptr<ColliderRec>& c) { return !c->comp; });
    }
    if (sc.loadCount() != loadCount || resetPending) {
      if (loadCount != ~std::uint64_t{0} || resetPending) resetWorld(!freshWorld);
      freshWorld = false;
      loadCount = sc.loadCount();
      resetPending = false;
      sizePools = true;
    }
    step = h;
    Vec3 g = sc.settings().gravity;
    if (!(g == gravity) && finite(g)) {
      gravity = g;
      bullet->world.setGravity(bt(g));
    }
    // 1. Which bodies take part.
    for (auto& b : bodies) {
      const GameObject& obj = b->comp->gameObject();
      b->wanted = obj.activeInHierarchy() && !b->comp->destroyRequested() && !obj.destroyRequested();
      if (!b->wanted) removeFromWorld(*b);
    }
    // 2. Colliders told of a change since the last step, in creation order:
    // owner, kind and shape. The others are as they were.
    if (lookAtEvery)
      for (auto& c : colliders) noteChanged(*c, kRemade);
    looking.swap(changed);
    std::sort(looking.begin(), looking.end(), bySeq);
    for (ColliderRec* cp : looking) {
      ColliderRec& c = *cp;
      const std::uint8_t what = c.changed;
      c.changed = 0;
      if (!c.comp) continue;
      Collider& comp = *c.comp;
      c.seenVersion = comp.gameObject().worldStamp();
      Kind kind = c.kind;
      BodyRec* owner = c.owner;
      if (what & kRemade) {
        // Only a change of make-up changes whether the collider takes part
        // and which body it belongs to.
        bool want = comp.isActiveAndEnabled() && !comp.destroyRequested() && !comp.gameObject().destroyRequested();
        owner = want ? findOwner(comp) : nullptr;
        kind = !want   ? Kind::None
               : owner ? (comp.isTrigger() ? Kind::MovingTrigger : Kind::Child)
                       : (comp.isTrigger() ? Kind::StaticTrigger : Kind::Static);
      }
      if (kind == Kind::None) {
        if (c.kind != Kind::None) detach(c);
        continue;
      }
      Signature s = signatureOf(c, kind, owner);
      if (kind != c.kind || !(s == c.sig) || !c.shape) {
        detach(c);
        attach(c, kind, owner, s);
      }
    }
    // 3. Bodies: settings, shapes, membership, pose.
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (b.shapeDirty) {
        removeFromWorld(b);
        rebuildCompound(b);
      }
      if (!b.wanted) continue;
      syncBodySettings(b, h);
      addToWorld(b);
      const GameObject& obj = b.comp->gameObject();
      std::uint64_t v = obj.transformVersion();
      if (b.kinematic) {
        // Kinematic bodies follow their objects at every step; Bullet turns
        // the move into the velocity with which they push.
        btTransform t = poseOf(obj);
        if (!usable(t)) {
          refusePose(obj);
          t = b.body->getWorldTransform();
        }
        // One that (nearly) stands still rests: it no longer wakes the bodies
        // it touches, so that a body lying against it can sleep.
        const btTransform& was = b.body->getWorldTransform();
        bool still = b.placed && (t.getOrigin() - was.getOrigin()).length2() < kStillMove * kStillMove &&
                     t.getRotation().dot(was.getRotation()) > 1.0f - 1e-6f;
        b.body->forceActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        if (still) {
          // Bullet measures no move of a resting kinematic body.
          b.body->setLinearVelocity(btVector3(0, 0, 0));
          b.body->setAngularVelocity(btVector3(0, 0, 0));
        }
        b.body->setWorldTransform(t);
        if (!b.placed) b.body->setInterpolationWorldTransform(t);
        b.placed = true;
      } else if (!b.placed || v != b.version || obj.parent() != b.parent) {
        btTransform t = poseOf(obj);
        if (!usable(t)) {
          refusePose(obj);
          t = b.body->getWorldTransform();
        }
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        if (b.placed) b.body->activate(true);
        b.placed = true;
        bullet->world.updateSingleAabb(b.body.get());
      }
      b.version = v;
      b.parent = obj.parent();
    }
    // Moving triggers enter the world with their bodies; statics follow
    // their objects when game code moves them (only those looked at above
    // can have moved). Both in creation order.
    std::size_t t = 0;
    const std::size_t triggers = movingTriggers.size();
    for (std::size_t i = 0; i < looking.size() || t < triggers;) {
      ColliderRec* cp = nullptr;
      if (t < triggers && (i == looking.size() || movingTriggers[t]->seq <= looking[i]->seq)) {
        cp = movingTriggers[t++];
        if (i < looking.size() && looking[i] == cp) ++i;
      } else {
        cp = looking[i++];
      }
      ColliderRec& c = *cp;
      if (!c.comp) continue;
      if (c.kind == Kind::MovingTrigger) {
        if (c.owner && c.owner->inWorld) {
          placeCollider(c);
          addToWorld(c);
        } else {
          removeFromWorld(c);
        }
      } else if (c.kind == Kind::Static || c.kind == Kind::StaticTrigger) {
        const GameObject& obj = c.comp->gameObject();
        const std::uint64_t v = c.seenVersion;  // nothing above moves objects
        if (v != c.version || obj.parent() != c.parent) {
          if (c.inWorld && c.kind == Kind::Static) wakeTouching(c.object.get());
          placeCollider(c);
          c.version = v;
          c.parent = obj.parent();
        }
      }
    }
    looking.clear();
    // Joints of bodies that are both in the world.
    for (auto& j : joints) {
      bool want = j->a->inWorld && j->b->inWorld && !j->a->kinematic && !j->b->kinematic;
      if (want && !j->inWorld) {
        bullet->world.addConstraint(j->constraint.get(), true);
        j->inWorld = true;
      } else if (!want && j->inWorld) {
        bullet->world.removeConstraint(j->constraint.get());
        j->inWorld = false;
      }
    }
    graveyard.clear();
  }

  void applyForces(float h) {
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      RigidBody& rb = *b.comp;
      Vec3 f = rb.pendingForce_;
      rb.pendingForce_ = {};
      if (!b.inWorld || b.kinematic || f == Vec3{}) continue;
      float m = effectiveMass(b);
      Vec3 dv{f.x * h / m, f.y * h / m, f.z * h / m};
      b.body->activate(true);
      b.body->setLinearVelocity(b.body->getLinearVelocity() + bt(dv));
    }
  }

  // Bullet sends a body to sleep after it has been slow for its global
  // deactivation time; a body with a shorter sleep time is counted on from
  // there as soon as it has been slow for its own.
  void hastenSleep() {
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.inWorld || b.kinematic) continue;
      float own = b.comp->sleepTime;
      if (!std::isfinite(own) || own >= gDeactivationTime) continue;
      btRigidBody& body = *b.body;
      if (body.getActivationState() != ACTIVE_TAG) continue;
      float slow = body.getDeactivationTime();
      if (slow > 0.0f && slow >= std::max(own, 0.0f)) body.setDeactivationTime(gDeactivationTime + slow);
    }
  }

  std::vector<BodyRec*> moving;  // reused by every step: no allocation per step

  void writeBack() {
    moving.clear();
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.inWorld || b.kinematic) continue;
      const btTransform& t = b.body->getWorldTransform();
      if (b.hasWritten && t == b.written) continue;
      if (!usable(t)) continue;
      int d = 0;
      for (const GameObject* g = b.comp->gameObject().parent(); g; g = g->parent()) ++d;
      b.depth = d;
      moving.push_back(&b);
    }
    // Parents before children, so that each child's world pose is final. A
    // stable insertion sort: few bodies move, and it needs no buffer.
    for (std::size_t i = 1; i < moving.size(); ++i) {
      BodyRec* b = moving[i];
      std::size_t j = i;
      for (; j > 0 && moving[j - 1]->depth > b->depth; --j) moving[j] = moving[j - 1];
      moving[j] = b;
    }
    for (BodyRec* b : moving) {
      const btTransform& t = b->body->getWorldTransform();
      GameObject& obj = b->comp->gameObject();
      obj.setPosition(fromBt(t.getOrigin()));
      obj.setRotation(fromBt(t.getRotation()));
      b->written = t;
      b->hasWritten = true;
    }
    // What the physics wrote is not a move by game code.
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.inWorld) continue;
      const GameObject& obj = b.comp->gameObject();
      b.version = obj.transformVersion();
      b.parent = obj.parent();
    }
  }

  struct Begin {
    std::pair<std::uint64_t, std::uint64_t> key;
    Ref<Collider> a, b;  // a: the lower creation number
    bool trigger = false;
  };

  // Contact points of this step, one entry per point, then merged per pair.
  struct Seen {
    std::pair<std::uint64_t, std::uint64_t> key;
    float dist = 0.0f;
    ColliderRec* c0 = nullptr;
    ColliderRec* c1 = nullptr;
  };
  std::vector<Seen> seen;
  std::vector<Begin> begins;

  bool wasTouching(const std::pair<std::uint64_t, std::uint64_t>& key) const {
    auto it =
        std::lower_bound(touching.begin(), touching.end(), key,
                         [](const Touch& t, const std::pair<std::uint64_t, std::uint64_t>& k) { return t.key < k; });
    return it != touching.end() && it->key == key;
  }

  const std::vector<Begin>& scan() {
    seen.clear();
    btDispatcher& d = bullet->dispatcher;
    int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = d.getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        ColliderRec* c0 = colliderAt(o0, p.m_index0);
        ColliderRec* c1 = colliderAt(o1, p.m_index1);
        if (!c0 || !c1 || c0 == c1 || !c0->comp || !c1->comp) continue;
        if (c0->seq > c1->seq) std::swap(c0, c1);
        seen.push_back({std::make_pair(c0->seq, c1->seq), p.getDistance(), c0, c1});
      }
    }
    // Pair by pair in the order of their creation numbers, each with its
    // closest point (a pair's two records are the same for all its points).
    std::sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) { return x.key < y.key; });
    touchingNext.clear();
    begins.clear();
    for (std::size_t i = 0; i < seen.size();) {
      const Seen& first = seen[i];
      float dist = first.dist;
      std::size_t j = i + 1;
      for (; j < seen.size() && seen[j].key == first.key; ++j) dist = std::min(dist, seen[j].dist);
      i = j;
      bool was = wasTouching(first.key);
      if (!(dist <= 0.0f || (was && dist <= kStaySlack))) continue;
      bool trigger = first.c0->kind == Kind::StaticTrigger || first.c0->kind == Kind::MovingTrigger ||
                     first.c1->kind == Kind::StaticTrigger || first.c1->kind == Kind::MovingTrigger;
      touchingNext.push_back({first.key, trigger});
      if (!was) begins.push_back({first.key, Ref<Collider>(first.c0->comp), Ref<Collider>(first.c1->comp), trigger});
    }
    touching.swap(touchingNext);
    return begins;
  }

  // The objects told about a collider's event: its own object, then the
  // object of the body it belongs to.
  struct Receivers {
    GameObject* objects[2] = {};
    int count = 0;
  };
  static Receivers receivers(Collider& c) {
    Receivers out;
    out.objects[out.count++] = &c.gameObject();
    if (c.gameObject().getComponent<RigidBody>()) return out;
    for (GameObject* g = c.gameObject().parent(); g; g = g->parent()) {
      if (g->getComponent<RigidBody>()) {
        out.objects[out.count++] = g;
        break;
      }
    }
    return out;
  }

  // The components told about one event, taken before any is told; reused.
  std::vector<Ref<Component>> targets;

  template <class Fn>
  void tell(const Receivers& to, Fn&& fn) {
    targets.clear();
    for (int i = 0; i < to.count; ++i)
      for (auto& c : to.objects[i]->components()) targets.emplace_back(c.get());
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const Ref<Component>& r = targets[i];
      Component* c = r.get();
      if (!c || !c->created() || c->destroyRequested() || !c->enabled()) continue;
      if (!c->gameObject().activeInHierarchy() || c->gameObject().destroyRequested()) continue;
      fn(*c);
    }
  }

  void deliver(const std::vector<Begin>& events) {
    for (const Begin& e : events) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      if (!a || !b) continue;
      if (!e.trigger) {
        Ref<GameObject> objB(&b->gameObject());
        Ref<GameObject> objA(&a->gameObject());
        auto ra = receivers(*a);
        auto rb = receivers(*b);
        tell(ra, [&](Component& c) {
          if (GameObject* o = objB.get()) c.onContact(*o);
        });
        tell(rb, [&](Component& c) {
          if (GameObject* o = objA.get()) c.onContact(*o);
        });
      } else {
        // The entering collider's side first, then the trigger's.
        Ref<Collider> enter = a->isTrigger() && !b->isTrigger() ? e.b : e.a;
        Ref<Collider> trig = a->isTrigger() && !b->isTrigger() ? e.a : e.b;
        Collider* ce = enter.get();
        Collider* ct = trig.get();
        auto re = receivers(*ce);
        auto rt = receivers(*ct);
        tell(re, [&](Component& c) {
          if (Collider* o = trig.get()) c.onTrigger(*o);
        });
        tell(rt, [&](Component& c) {
          if (Collider* o = enter.get()) c.onTrigger(*o);
        });
      }
    }
  }
};

// ------------------------------------------------------------------ PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->newWorld();
  // Room for a busy step's contacts and events, so that steps allocate nothing.
  impl_->related.reserve(1024);
  impl_->touching.reserve(512);
  impl_->touchingNext.reserve(512);
  impl_->seen.reserve(2048);
  impl_->begins.reserve(256);
  impl_->targets.reserve(64);
  impl_->moving.reserve(256);
  impl_->movingTriggers.reserve(64);
  impl_->changed.reserve(1024);
  impl_->looking.reserve(1024);
  impl_->graveyard.reserve(64);
  impl_->joints.reserve(64);  // two rag dolls' joints
  gContactAddedCallback = &combineMaterials;
}

PhysicsWorld::~PhysicsWorld() {
  Impl& w = *impl_;
  for (auto& j : w.joints)
    if (j->inWorld) w.bullet->world.removeConstraint(j->constraint.get());
  w.joints.clear();
  for (auto& b : w.bodies) {
    w.removeFromWorld(*b);
    RigidBody& rb = *b->comp;
    rb.looseVelocity_ = fromBt(b->body->getLinearVelocity());
    rb.looseAngularVelocity_ = fromBt(b->body->getAngularVelocity());
    rb.body_ = nullptr;
    rb.record_ = nullptr;
  }
  for (auto& c : w.colliders) {
    if (!c->comp) continue;
    w.removeFromWorld(*c);
    c->comp->record_ = nullptr;
  }
  w.bodies.clear();
  w.colliders.clear();
  w.bullet.reset();
}

PhysicsWorld* PhysicsWorld::current() {
  Engine* e = Engine::current();
  return e ? e->findSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::fixedStep(float step) {
  Impl& w = *impl_;
  if (!(step > 0.0f) || !std::isfinite(step)) return;
  using Clock = std::chrono::steady_clock;
  const auto t0 = w.profiling ? Clock::now() : Clock::time_point{};
  w.sync(step);
  w.applyForces(step);
  const auto t1 = w.profiling ? Clock::now() : Clock::time_point{};
  if (w.reshapeTrees) {
    // Another shape for the broadphase's trees, by turns built from the top
    // and from the bottom (tests: the shape must not change the run).
    for (btDbvt& tree : w.bullet->broadphase.m_sets) {
      if (w.steps % 2) tree.optimizeBottomUp();
      else tree.optimizeTopDown(3);
    }
  }
  w.bullet->world.stepSimulation(step, 1, step);
  const auto t2 = w.profiling ? Clock::now() : Clock::time_point{};
  ++w.steps;
  w.hastenSleep();
  w.writeBack();
  w.deliver(w.scan());
  if (w.sizePools) {
    // The scene's first step made its shapes, bodies and resting contacts.
    w.sizePools = false;
    reservePoolHeadroom();
  }
  if (w.profiling) {
    const auto t3 = Clock::now();
    w.stepProfile.bulletSeconds += std::chrono::duration<double>(t2 - t1).count();
    w.stepProfile.ownSeconds += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
    ++w.stepProfile.steps;
  }
}

void PhysicsWorld::setProfiling(bool on) {
  impl_->profiling = on;
  impl_->stepProfile = {};
}

PhysicsWorld::StepProfile PhysicsWorld::profile() const { return impl_->stepProfile; }

void PhysicsWorld::setRefreshEveryBox(bool on) {
  impl_->refreshEveryBox = on;
  impl_->bullet->world.refreshEveryBox = on;
}

void PhysicsWorld::setLookAtEveryCollider(bool on) { impl_->lookAtEvery = on; }

void PhysicsWorld::setTreesReshapedEveryStep(bool on) { impl_->reshapeTrees = on; }

void PhysicsWorld::sceneUnloading() {
  // The next scene's world is made now, in the frame that loads the scene,
  // not at its first step (a frame without a step would leave that to the
  // next one, a frame of play); so is the blocks' room for its first step.
  impl_->resetWorld();
  impl_->freshWorld = true;
  impl_->resetPending = true;
  reservePoolHeadroom();
}

void PhysicsWorld::addBody(RigidBody& rb) {
  if (rb.record_) return;
  Impl& w = *impl_;
  auto rec = std::make_unique<BodyRec>();
  rec->world = this;
  rec->isBody = true;
  rec->comp = &rb;
  rec->seq = w.nextSeq++;
  rec->compound = std::make_unique<btCompoundShape>(true, 0);
  rec->children.reserve(8);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, rec->compound.get(), btVector3(1, 1, 1));
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(rec.get());
  rec->body->setFlags(rec->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rec->body->setCollisionFlags(rec->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  rec->body->setWorldTransform(w.poseOf(rb.gameObject()));
  rec->body->setInterpolationWorldTransform(rec->body->getWorldTransform());
  rec->kinematic = rb.isKinematic;
  w.applyMass(*rec);
  rec->body->setLinearVelocity(bt(rb.looseVelocity_));
  rec->body->setAngularVelocity(bt(rb.looseAngularVelocity_));
  rb.body_ = rec->body.get();
  rb.record_ = rec.get();
  w.bodies.push_back(std::move(rec));
}

void PhysicsWorld::removeBody(RigidBody& rb) {
  Impl& w = *impl_;
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec || rec->world != this) return;
  w.removeFromWorld(*rec);
  std::erase_if(w.joints, [&](auto& j) {
    if (j->a != rec && j->b != rec) return false;
    if (j->inWorld) w.bullet->world.removeConstraint(j->constraint.get());
    return true;
  });
  // Its colliders look for a new owner at the next step.
  for (ColliderRec* c : rec->children) {
    c->kind = Kind::None;
    c->owner = nullptr;
    c->shape.reset();
    w.noteChanged(*c, kRemade);
  }
  for (std::size_t i = 0; i < w.movingTriggers.size();) {
    ColliderRec* c = w.movingTriggers[i];
    if (c->owner != rec) {
      ++i;
      continue;
    }
    w.detach(*c);  // takes it off the list
    w.noteChanged(*c, kRemade);
  }
  rb.looseVelocity_ = fromBt(rec->body->getLinearVelocity());
  rb.looseAngularVelocity_ = fromBt(rec->body->getAngularVelocity());
  rb.body_ = nullptr;
  rb.record_ = nullptr;
  std::erase_if(w.bodies, [&](auto& b) { return b.get() == rec; });
}

void PhysicsWorld::addCollider(Collider& c) {
  if (c.record_) return;
  Impl& w = *impl_;
  auto rec = std::make_unique<ColliderRec>();
  rec->world = this;
  rec->isBody = false;
  rec->comp = &c;
  rec->seq = w.nextSeq++;
  rec->shapeType = Impl::shapeTypeOf(c);
  c.record_ = rec.get();
  w.noteChanged(*rec, kRemade);
  w.colliders.push_back(std::move(rec));
}

void PhysicsWorld::colliderChanged(Collider& c, bool makeUp) {
  auto* rec = static_cast<ColliderRec*>(c.record_);
  if (rec && rec->world == this) impl_->noteChanged(*rec, makeUp ? kRemade : kMoved);
}

void PhysicsWorld::removeCollider(Collider& c) {
  Impl& w = *impl_;
  auto* rec = static_cast<ColliderRec*>(c.record_);
  if (!rec || rec->world != this) return;
  w.detach(*rec);
  // The owner's compound still points at the shape until it is rebuilt.
  c.record_ = nullptr;
  rec->comp = nullptr;
  // The record goes at the next step, with every other removed one.
  w.collidersRemoved = true;
}

void PhysicsWorld::applyKinematic(RigidBody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  Impl& w = *impl_;
  if (rec->kinematic != rb.isKinematic) {
    w.setKinematicNow(*rec, rb.isKinematic);
    if (!rb.isKinematic) {
      // Starts from where its object is now.
      btTransform t = w.poseOf(rb.gameObject());
      rec->body->setWorldTransform(t);
      rec->body->setInterpolationWorldTransform(t);
      rec->version = rb.gameObject().transformVersion();
      rec->parent = rb.gameObject().parent();
      rec->placed = rec->inWorld;
      rec->hasWritten = false;
    }
  }
}

void PhysicsWorld::applyGravity(RigidBody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  impl_->applyBodyGravity(*rec);
  if (rb.useGravity && rec->inWorld && !rec->kinematic) rec->body->activate(true);
}

void PhysicsWorld::setVelocity(RigidBody& rb, Vec3 v) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  rec->body->activate(true);
  rec->body->setLinearVelocity(bt(v));
}

void PhysicsWorld::setAngularVelocity(RigidBody& rb, Vec3 v) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (!rec) return;
  rec->body->activate(true);
  rec->body->setAngularVelocity(bt(v));
}

Vec3 PhysicsWorld::velocity(const RigidBody& rb) const {
  auto* rec = static_cast<const BodyRec*>(rb.record_);
  if (!rec) return rb.looseVelocity_;
  if (rec->body->getActivationState() == ISLAND_SLEEPING) return {};
  // + 0.0f turns a negative zero into zero.
  Vec3 v = fromBt(rec->body->getLinearVelocity());
  return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

Vec3 PhysicsWorld::angularVelocity(const RigidBody& rb) const {
  auto* rec = static_cast<const BodyRec*>(rb.record_);
  if (!rec) return rb.looseAngularVelocity_;
  if (rec->body->getActivationState() == ISLAND_SLEEPING) return {};
  Vec3 v = fromBt(rec->body->getAngularVelocity());
  return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

bool PhysicsWorld::isSleeping(const RigidBody& rb) const {
  auto* rec = static_cast<const BodyRec*>(rb.record_);
  return rec && rec->inWorld && rec->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeUp(RigidBody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.record_);
  if (rec && !rec->kinematic) rec->body->activate(true);
}

bool PhysicsWorld::isInWorld(const Collider& c) const {
  auto* rec = static_cast<const ColliderRec*>(c.record_);
  if (!rec) return false;
  if (rec->kind == Kind::Child) return rec->owner && rec->owner->inWorld;
  return rec->inWorld;
}

std::uint64_t PhysicsWorld::addJoint(RigidBody& a, RigidBody& b, Vec3 pivot, Vec3 axis, float swing, float twist) {
  auto* ra = static_cast<BodyRec*>(a.record_);
  auto* rb = static_cast<BodyRec*>(b.record_);
  if (!ra || !rb || ra == rb || ra->world != this || rb->world != this) return 0;
  Impl& w = *impl_;
  // Frames from the objects' current poses: the cone's X axis along `axis`.
  Vec3 x = axis.normalized();
  if (x == Vec3{}) x = {0, 1, 0};
  Vec3 helper = std::fabs(x.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 z = cross(x, helper).normalized();
  Vec3 y = cross(z, x);
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btTransform jointWorld(basis, bt(pivot));
  btTransform ta = w.poseOf(a.gameObject()).inverse() * jointWorld;
  btTransform tb = w.poseOf(b.gameObject()).inverse() * jointWorld;
  auto j = std::make_unique<JointRec>();
  j->id = w.nextJoint++;
  j->a = ra;
  j->b = rb;
  j->constraint = std::make_unique<btConeTwistConstraint>(*ra->body, *rb->body, ta, tb);
  float s = std::isfinite(swing) ? std::clamp(swing, 0.0f, 180.0f) * kDeg2Rad : 0.0f;
  float t = std::isfinite(twist) ? std::clamp(twist, 0.0f, 180.0f) * kDeg2Rad : 0.0f;
  j->constraint->setLimit(s, s, t);
  std::uint64_t id = j->id;
  w.joints.push_back(std::move(j));
  return id;
}

void PhysicsWorld::removeJoint(std::uint64_t handle) {
  Impl& w = *impl_;
  std::erase_if(w.joints, [&](auto& j) {
    if (j->id != handle) return false;
    if (j->inWorld) w.bullet->world.removeConstraint(j->constraint.get());
    return true;
  });
}

std::size_t PhysicsWorld::jointCount() const { return impl_->joints.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

std::size_t PhysicsWorld::bodyCount() const {
  std::size_t n = 0;
  for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
  return n;
}

std::size_t PhysicsWorld::colliderCount() const {
  std::size_t n = 0;
  for (auto& c : impl_->colliders) n += c->comp && isInWorld(*c->comp) ? 1 : 0;
  return n;
}

PhysicsWorld& installPhysics(Engine& engine) {
  if (auto* w = engine.findSystem<PhysicsWorld>()) return *w;
  auto world = std::make_unique<PhysicsWorld>();
  world->impl_->engine = &engine;
  return static_cast<PhysicsWorld&>(engine.ownSystem(std::move(world)));
}

}  // namespace sf
