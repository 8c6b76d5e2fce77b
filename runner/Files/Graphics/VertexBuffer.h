#pragma once
// Vertex buffers and vertex formats as the buffer built-ins reach them.
#include <cstdint>

struct VertexBuffer {
  uint8_t* m_pData = nullptr;  // the vertices, m_numVerts x the format's stride bytes
  int32_t m_numVerts = 0;
  bool m_frozen = false;
  int32_t m_format = -1;  // vertex format id, -1 none
};
struct VertexFormat {
  int32_t m_byteSize = 0;  // stride: bytes per vertex
};

// Null when there is no such vertex buffer (format).
VertexBuffer* VertexBuffer_Get(int index);
VertexFormat* VertexFormat_Get(int id);
