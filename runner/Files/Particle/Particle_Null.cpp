// Particles until particle systems exist: there are none to update.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Particle/Particle.h"

[[gnu::weak]] void ParticleSystems_UpdateAll() {}
[[gnu::weak]] void ParticleSystem_CreateForElement(CLayerParticleElement*) {}
[[gnu::weak]] void ParticleSystem_Destroy(int) {}
