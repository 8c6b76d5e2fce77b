// Vertex buffers until they exist: there are none.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/VertexBuffer.h"

[[gnu::weak]] VertexBuffer* VertexBuffer_Get(int) { return nullptr; }
[[gnu::weak]] VertexFormat* VertexFormat_Get(int) { return nullptr; }
