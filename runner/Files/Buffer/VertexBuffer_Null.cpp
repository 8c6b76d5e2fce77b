// Vertex buffers until they exist: no device copies to free.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Buffer/VertexBuffer.h"

[[gnu::weak]] void VertexBuffer_FreeDeviceBuffers() {}
