/*
 * Registers the particle component type under the name "ParticleSystem".
 */
#include "engine/particles/particle_system.h"

namespace sf {

void registerParticleComponents() { ComponentTypes::add<ParticleSystem>("ParticleSystem"); }

}  // namespace sf
