// Contacts: the materials of touching colliders, the filter that keeps a
// body's pairs with itself and its relatives out, and the contact and trigger
// events of each step, found pair by pair in the order of the colliders'
// creation and delivered in that order.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/world_impl.h"

namespace sf {

using namespace physics_detail;

namespace {

// A pair that touched in the last step stays touching while its closest
// point is within this distance, so that a resting contact whose distance
// hovers about zero does not begin again and again.
constexpr float kStaySlack = 0.01f;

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

bool isAncestor(const GameObject* a, const GameObject* b) {
  for (const GameObject* g = b ? b->parent() : nullptr; g; g = g->parent())
    if (g == a) return true;
  return false;
}

}  // namespace

// Friction and bounciness of two touching colliders: the averages.
bool physics_detail::combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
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

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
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

// Whether any component told of a collider's trigger events would hear
// them (whatever its state: one switched on later must find the overlap
// as it stands, not begin it anew).
bool PhysicsWorld::Impl::heard(ColliderRec& c) {
  if (!c.comp) return false;
  const std::uint64_t structure = c.comp->gameObject().scene().structureVersion();
  if (c.heardAt == structure) return c.heard;
  c.heardAt = structure;
  c.heard = false;
  const Receivers to = receivers(*c.comp);
  for (int i = 0; i < to.count; ++i)
    for (const auto& comp : to.objects[i]->components())
      if (comp->hearsTriggers()) c.heard = true;
  return c.heard;
}

bool PhysicsWorld::Impl::heardSide(const btCollisionObject& o) {
  auto* h = static_cast<RecordHead*>(o.getUserPointer());
  if (!h) return true;
  if (!h->isBody) return heard(*static_cast<ColliderRec*>(h));
  for (ColliderRec* c : static_cast<const BodyRec*>(h)->children)
    if (heard(*c)) return true;
  return false;
}

// A trigger and a collider that nobody on either side would hear are not
// tested: their overlap has no effect on the bodies (a trigger pushes
// nothing, wakes nothing and joins no islands) and tells no one. Their
// contact record goes, so that a side that comes to listen finds the pair
// anew. Every other pair is met as Bullet meets it.
void PhysicsWorld::Impl::meetPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
  const auto& o0 = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto& o1 = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (((o0.getCollisionFlags() | o1.getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
      !heardSide(o0) && !heardSide(o1)) {
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool PhysicsWorld::Impl::wasTouching(const std::pair<std::uint64_t, std::uint64_t>& key) const {
  auto it =
      std::lower_bound(touching.begin(), touching.end(), key,
                       [](const Touch& t, const std::pair<std::uint64_t, std::uint64_t>& k) { return t.key < k; });
  return it != touching.end() && it->key == key;
}

const std::vector<PhysicsWorld::Impl::Begin>& PhysicsWorld::Impl::scan() {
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

PhysicsWorld::Impl::Receivers PhysicsWorld::Impl::receivers(Collider& c) {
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

template <class Fn>
void PhysicsWorld::Impl::tell(const Receivers& to, Fn&& fn) {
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

void PhysicsWorld::Impl::deliver(const std::vector<Begin>& events) {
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

}  // namespace sf
