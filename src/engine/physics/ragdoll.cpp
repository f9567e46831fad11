/*
 * Gathers bone objects, gives each a capsule and a rigid body where it lacks one, and links it by
 * index to a parent bone. While alive, the bodies are kinematic and follow their objects; death
 * hands them to the simulation and ties each to its parent with a cone-twist joint. The body and
 * parent lists share one index, so they must be filled in the same order, and before any change of
 * state.
 */
#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace sf {

void Ragdoll::fields(FieldVisitor& v) {
  field(v, "bones", bones);
  field(v, "boneRadius", boneRadius);
  field(v, "boneHeight", boneHeight);
  field(v, "mass", mass);
  field(v, "swingLimit", swingLimit);
  field(v, "twistLimit", twistLimit);
  field(v, "startDead", startDead);
}

void Ragdoll::dumpState(nlohmann::json& out) const { out["ragdollState"] = isDead() ? "Dead" : "Alive"; }

std::vector<RigidBody*> Ragdoll::boneBodies() const {
  std::vector<RigidBody*> out;
  for (std::size_t i = 0; i < bodies_.size(); ++i)
    if (RigidBody* b = bodies_[i]) out.push_back(b);
  return out;
}

void Ragdoll::onCreate() {
  build();
  // Must follow build(), as the state change works on the bodies gathered there.
  if (startDead) setState(State::Dead);
}

void Ragdoll::onDestroy() { unjoin(); }

void Ragdoll::build() {
  std::vector<GameObject*> boneObjects;
  GameObject& self = gameObject();
  if (!bones.empty()) {
    for (std::size_t i = 0; i < bones.size(); ++i)
      if (GameObject* g = bones[i]; g && std::find(boneObjects.begin(), boneObjects.end(), g) == boneObjects.end())
        boneObjects.push_back(g);
  } else {
    // The object's own capsule is left out, so that it doesn't become a bone.
    for (CapsuleCollider* c : self.getComponentsInChildren<CapsuleCollider>(true))
      if (&c->gameObject() != &self &&
          std::find(boneObjects.begin(), boneObjects.end(), &c->gameObject()) == boneObjects.end())
        boneObjects.push_back(&c->gameObject());
  }
  std::size_t n = boneObjects.size();
  // A mass of 70 over 14 bones gives 5 each; a zero, negative or non-finite mass gives 1 each.
  // Only bodies created here take the share; existing ones keep their own mass.
  float share = n > 0 && std::isfinite(mass) && mass > 0.0f ? mass / static_cast<float>(n) : 1.0f;
  bodies_.clear();
  parentBone_.assign(n, -1);
  // At most n - 1 joints are ever held, so join() needn't grow the list during play.
  joints_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    GameObject& g = *boneObjects[i];
    if (!g.getComponent<CapsuleCollider>()) {
      auto& cap = g.addComponent<CapsuleCollider>();
      cap.setRadius(i < boneRadius.size() ? boneRadius[i] : 0.1f);
      cap.setHeight(i < boneHeight.size() ? boneHeight[i] : 0.4f);
    }
    RigidBody* rb = g.getComponent<RigidBody>();
    if (!rb) {
      // Settings first: the body is created as the component is added.
      auto body = std::make_unique<RigidBody>();
      body->mass = share;
      body->isKinematic = true;
      body->continuousCollision = true;
      rb = static_cast<RigidBody*>(&g.addComponentPtr(std::move(body)));
    } else {
      rb->setKinematic(true);
      rb->continuousCollision = true;
    }
    bodies_.push_back(rb);
  }
  // Each bone hangs from the nearest bone above it, else from the first.
  for (std::size_t i = 1; i < n; ++i) {
    // The climb passes over objects that aren't bones: with bones 0 and 1 and a plain object
    // between 1 and 2, bone 2 still gets parent 1. Bone 0 keeps -1.
    int parent = 0;
    for (const GameObject* p = boneObjects[i]->parent(); p; p = p->parent()) {
      auto it = std::find(boneObjects.begin(), boneObjects.end(), p);
      if (it != boneObjects.end()) {
        parent = static_cast<int>(it - boneObjects.begin());
        break;
      }
    }
    parentBone_[i] = parent;
  }
}

void Ragdoll::join() {
  unjoin();
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) return;
  for (std::size_t i = 1; i < bodies_.size() && i < parentBone_.size(); ++i) {
    RigidBody* child = bodies_[i];
    RigidBody* parent = parentBone_[i] >= 0 ? bodies_[static_cast<std::size_t>(parentBone_[i])] : nullptr;
    if (!child || !parent || child == parent) continue;
    Vec3 pivot = child->gameObject().position();
    Vec3 axis = pivot - parent->gameObject().position();
    // A bone sitting on its parent gives no direction, so its own up axis is used.
    if (axis.length() < 1e-4f) axis = child->gameObject().rotation().rotate({0, 1, 0});
    std::uint64_t id = w->addJoint(*parent, *child, pivot, axis, swingLimit, twistLimit);
    if (id) joints_.push_back(id);
  }
}

void Ragdoll::unjoin() {
  // With no current world there is nothing to remove from, and the handles are just dropped.
  if (PhysicsWorld* w = PhysicsWorld::current())
    for (std::uint64_t id : joints_) w->removeJoint(id);
  joints_.clear();
}

void Ragdoll::setState(State s) {
  // Repeating the current state does nothing, so standing joints aren't rebuilt.
  if (s == state_) return;
  state_ = s;
  // The bones in place (no list made: this runs in the middle of play).
  if (s == State::Dead) {
    for (std::size_t i = 0; i < bodies_.size(); ++i)
      if (RigidBody* b = bodies_[i]) {
        b->setKinematic(false);
        b->setUseGravity(true);
      }
    join();
  } else {
    unjoin();
    for (std::size_t i = 0; i < bodies_.size(); ++i)
      if (RigidBody* b = bodies_[i]) b->setKinematic(true);
  }
}

}  // namespace sf
