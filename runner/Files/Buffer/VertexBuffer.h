#pragma once
// Script vertex buffers. Game thread only.

// Lets go of the device copies of frozen vertex buffers (graphics shut-down).
void VertexBuffer_FreeDeviceBuffers();
