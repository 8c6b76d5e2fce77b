#pragma once
// Script vertex buffers: filled vertex by vertex against a vertex format, drawn through
// the vertex batch or, once frozen, from a device buffer of their own. A handle is an
// index into the buffer table. Game thread only.
#include <cstdint>

#include "Files/Graphics/VertexFormat.h"

class DeviceVertexBuffer;

struct VertexBuffer {
  uint8_t* m_pData = nullptr;  // the vertex bytes; null after freezing
  uint32_t m_capacity = 0;     // bytes allocated for m_pData
  uint32_t m_length = 0;       // bytes of completed vertices (plain writers: bytes written)
  uint32_t m_elementCursor = 0;
  uint32_t m_elementsPerVertex = 0;
  uint32_t m_writtenMask = 0;  // elements of the current vertex written; 0 between vertices
  int32_t m_numVerts = 0;      // completed vertices
  bool m_frozen = false;       // refuses writing, beginning and ending
  int32_t m_writeFormat = -1;  // the format being written, -1 when not writing
  int32_t m_format = -1;       // the format of the finished contents, -1 until the first end
  VertexFormat* m_pFormat = nullptr;  // the writing format's record
  DeviceVertexBuffer* m_pDeviceBuffer = nullptr;  // frozen buffers only
};

// Null for a handle outside the table or an empty slot.
VertexBuffer* VertexBuffer_Get(int index);
// Lets go of the device copies of frozen buffers (graphics shut-down); they stay frozen.
void VertexBuffer_FreeDeviceBuffers();

// The vertex_* built-ins in their fixed order ("Buffers.." group), then the release-mode
// swaps of the writers.
void Vertex_RegisterFunctions();
// The validating writers (checks) or the plain ones into the table entries.
void Vertex_RegisterWriters(bool checks);

// Entry points of compiled game code: plain arguments, the plain writers' behaviour.
// The writers ignore a handle outside the table.
void VertexBuffer_Begin(int buffer, int format);
void VertexBuffer_End(int buffer);
void VertexBuffer_Write_Float2(int buffer, float a, float b);
void VertexBuffer_Write_Float3(int buffer, float a, float b, float c);
void VertexBuffer_Write_Colour(int buffer, uint32_t colour, float alpha);

// Vertices per batch piece when a buffer too large for one is split: whole primitives
// of the kind; 0 when the kind cannot be split.
int VertexBuffer_ChunkVertices(int kind, uint32_t stride);

// Every buffer freed, the table empty.
void VertexBuffer_ResetState();
bool VertexBuffer_StateIsFresh();
