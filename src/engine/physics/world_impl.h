#pragma once
// Shared between the physics sources only: the world's records of the rigid
// bodies, colliders and joints, the Bullet objects of one world, and the
// world's inside (PhysicsWorld::Impl), whose parts live by concern:
//   world_sync.cpp      the world's bookkeeping: membership, each step's
//                       catching up with the scene, forces, sleep, write-back
//   world_bodies.cpp    what Bullet is given: shapes, masses, body settings
//   world_contacts.cpp  materials, the pair filter, contact and trigger events
//   physics_world.cpp   the public PhysicsWorld calls
// and, below them, Bullet's parts made our own: broadphase.h, pair_order.h,
// islands.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/block_pool.h"
#include "engine/physics/broadphase.h"
#include "engine/physics/bullet.h"
#include "engine/physics/islands.h"
#include "engine/physics/pair_order.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace sf {
namespace physics_detail {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}; }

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
  // Whether a component would hear its trigger events, as of the scene's
  // structure version heardAt (a component added, a parent changed...).
  std::uint64_t heardAt = 0;
  bool heard = true;
#if SF_SCENE_MEMORY_FROM_POOLS
  // Made with its collider (a road segment laid ahead, a clone of an
  // effect): from the blocks.
  static void* operator new(std::size_t size) { return poolAllocate(size, alignof(ColliderRec)); }
  static void operator delete(void* p) { poolRelease(p); }
#endif
};

// A collider's object (or a parent) moved: its placement, scale and pose
// under its body may have changed.
inline constexpr std::uint8_t kMoved = 1;
// Its make-up changed (activation, parents, components, destruction, the
// shape's figures): its owner and kind may have changed too.
inline constexpr std::uint8_t kRemade = 2;

struct BodyRec : RecordHead {
  RigidBody* comp = nullptr;
  std::uint64_t seq = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRec*, PoolAllocator<ColliderRec*>> children;  // in creation order, as in the compound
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
#if SF_SCENE_MEMORY_FROM_POOLS
  // Made with its rigid body, a clone's included: from the blocks.
  static void* operator new(std::size_t size) { return poolAllocate(size, alignof(BodyRec)); }
  static void operator delete(void* p) { poolRelease(p); }
#endif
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

// An object's world pose: the object keeps it until it or a parent moves.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

inline WorldPose worldPose(const GameObject& g) { return {g.position(), g.rotation(), g.lossyScale()}; }

// Friction and bounciness of two touching colliders (Bullet's contact-added
// callback).
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1);

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using BodyRec = physics_detail::BodyRec;
  using ColliderRec = physics_detail::ColliderRec;
  using JointRec = physics_detail::JointRec;
  using Signature = physics_detail::Signature;
  using Kind = physics_detail::Kind;
  using ShapeType = physics_detail::ShapeType;

  // Group and mask, plus: no pairs inside one body, and no collisions between
  // a body and the bodies of its parents or children (a character's rag-dolls
  // sit inside its own capsule). Once seen related, two bodies never collide.
  struct Filter final : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  PhysicsWorld* self = nullptr;
  Engine* engine = nullptr;
  std::unique_ptr<btDefaultCollisionConfiguration> config;  // outlives each world
  std::unique_ptr<physics_detail::Bullet> bullet;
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

  // A fresh Bullet world with the world's gravity and filter.
  void newWorld();

  // --- World membership (world_sync.cpp)
  void removeJointsOf(BodyRec& b);
  void wakeTouching(const btCollisionObject* o);
  void removeFromWorld(BodyRec& b);
  void noteChanged(ColliderRec& c, std::uint8_t what);
  void removeFromWorld(ColliderRec& c);
  void addToWorld(BodyRec& b);
  void addToWorld(ColliderRec& c);
  void applyBodyGravity(BodyRec& b);
  void resetWorld(bool makeWorld = true);
  BodyRec* findOwner(const Collider& c);
  void detach(ColliderRec& c);
  void attach(ColliderRec& c, Kind kind, BodyRec* owner, const Signature& s);
  void placeCollider(ColliderRec& c);

  // --- Shapes (world_bodies.cpp)
  std::unique_ptr<btCollisionShape> makeShape(ColliderRec& rec, const Signature& s);
  static void relativePose(const GameObject& obj, const GameObject& ownerObj, Vec3& pos, Quat& rot);
  static ShapeType shapeTypeOf(Collider& c);
  static Vec3 shapeFigures(const ColliderRec& rec);
  Signature signatureOf(const ColliderRec& rec, Kind kind, const BodyRec* owner);
  static Vec3 scaleOf(const GameObject& g) { return g.lossyScale(); }
  // The centre offset of a collider in its own object's axes, scaled.
  static Vec3 scaledCenter(const Signature& s) { return s.center * s.scale; }
  static bool bySeq(const ColliderRec* x, const ColliderRec* y) { return x->seq < y->seq; }

  // --- Bodies (world_bodies.cpp)
  float effectiveMass(BodyRec& b);
  void applyMass(BodyRec& b);
  void applyCcd(BodyRec& b);
  static float dampingFor(float drag, float h);
  void rebuildCompound(BodyRec& b);
  void setKinematicNow(BodyRec& b, bool kin);
  void syncBodySettings(BodyRec& b, float h);
  static btTransform poseOf(const GameObject& g);
  static bool usable(const btTransform& t);
  void refusePose(const GameObject& g);

  // --- The step (world_sync.cpp): sync runs the steps below in this order.
  void sync(float h);
  void dropRemovedColliders();
  void followSceneLoad();
  void followGravity();
  void chooseBodies();
  void lookAtChangedColliders();
  void syncBodies(float h);
  void placeBody(BodyRec& b);
  void placeTriggersAndStatics();
  void syncJoints();

  void applyForces(float h);
  void hastenSleep();
  std::vector<BodyRec*> moving;  // reused by every step: no allocation per step
  void writeBack();

  // --- Contacts (world_contacts.cpp)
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

  bool wasTouching(const std::pair<std::uint64_t, std::uint64_t>& key) const;
  const std::vector<Begin>& scan();

  // The objects told about a collider's event: its own object, then the
  // object of the body it belongs to.
  struct Receivers {
    GameObject* objects[2] = {};
    int count = 0;
  };
  static Receivers receivers(Collider& c);

  // The components told about one event, taken before any is told; reused.
  std::vector<Ref<Component>> targets;

  template <class Fn>
  void tell(const Receivers& to, Fn&& fn);

  // Bullet's near callback, less the trigger pairs that nobody would hear.
  static void meetPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  static bool heard(ColliderRec& c);
  static bool heardSide(const btCollisionObject& o);
  void deliver(const std::vector<Begin>& events);
};

}  // namespace sf
