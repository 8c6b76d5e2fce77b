#pragma once
// Particle systems. Game thread only.

// The step's last stage: updates every particle system whose automatic update is on.
void ParticleSystems_UpdateAll();
