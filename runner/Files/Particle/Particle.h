#pragma once
// Particle systems. Game thread only.

// The step's last stage: updates every particle system whose automatic update is on.
void ParticleSystems_UpdateAll();

struct CLayerParticleElement;
// A particle-system element's system, made when the element is bound and its asset
// index names a particle-system asset; the new system's index goes into the element.
void ParticleSystem_CreateForElement(CLayerParticleElement* element);

// Destroys a particle system by index (nothing for an index that names none).
void ParticleSystem_Destroy(int index);
