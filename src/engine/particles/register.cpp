#include "engine/particles/particle_system.h"

namespace sf {

void registerParticleComponents() {}

}  // namespace sf
