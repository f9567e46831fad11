/*
 * Enters the physics component types in ComponentTypes, each under a text name equal to its class
 * name; the abstract Collider base is left out.
 */
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigid_body.h"

namespace sf {

void registerPhysicsComponents() {
  ComponentTypes::add<RigidBody>("RigidBody");
  ComponentTypes::add<BoxCollider>("BoxCollider");
  ComponentTypes::add<SphereCollider>("SphereCollider");
  ComponentTypes::add<CapsuleCollider>("CapsuleCollider");
  ComponentTypes::add<MeshCollider>("MeshCollider");
  ComponentTypes::add<Ragdoll>("Ragdoll");
}

}  // namespace sf
