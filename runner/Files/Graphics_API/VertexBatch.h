#pragma once
// The vertex batch every draw of the runner ends in, the ring of dynamic device vertex
// buffers its flushes write into, the built-in shaders, clearing the current targets
// and the final pass of a frame. Game thread only.
#include <cstdint>

struct DeviceTexture;

// Primitive kinds.
constexpr int PRIM_POINTLIST = 1;
constexpr int PRIM_LINELIST = 2;
constexpr int PRIM_LINESTRIP = 3;
constexpr int PRIM_TRIANGLELIST = 4;
constexpr int PRIM_TRIANGLESTRIP = 5;
constexpr int PRIM_TRIANGLEFAN = 6;

// Built-in vertex formats: the id is the vertex size. 16: position (3 floats), colour;
// 24: u, v, colour, position (3 floats); 36: position, normal, colour, u, v.
constexpr uint32_t VERTEX_FORMAT_COLOUR = 16;
constexpr uint32_t VERTEX_FORMAT_TEXTURED = 24;
constexpr uint32_t VERTEX_FORMAT_3D = 36;

// Room for count vertices of a primitive kind, one texture (or none) and one vertex
// format; the caller writes exactly that many there before the next batch operation.
// Null when the format is not known (a script-made format that was deleted) or count
// is not positive.
void* GR_Vertex_Reserve(int kind, DeviceTexture* texture, uint32_t format, int count);
// Gives back the last count vertices reserved in the current batch.
void GR_Vertex_Unreserve(int count);
// Draws and empties the batch, then sends the pending render states; safe when empty.
void GR_Vertex_Flush();
// The texture stage the batch binds its texture to (0 for the built-in shaders).
void GR_Vertex_SetBaseStage(int stage);
// A texture about to go: the batch no longer names it.
void GR_Vertex_ForgetTexture(DeviceTexture* texture);
// End of a frame: the batch is emptied and the ring buffers become reusable.
void GR_Vertex_FrameEnd();
// The most vertex bytes a script vertex buffer may put into the batch in one piece.
int GR_Vertex_MaxSubmitBytes();
bool VertexFormat_IsFixedFunctionDrawable(uint32_t usageMask);
bool PrimitiveKind_IsBufferDrawable(int kind);

// A device vertex buffer: a ring entry of the batch, or the device copy of a frozen
// script vertex buffer.
class DeviceVertexBuffer {
 public:
  DeviceVertexBuffer* next = nullptr;  // ring entries only
  uint32_t usageFlags = 0;             // 2: dynamic, written by the CPU each frame
  uint32_t buffer = 0;                 // device object
  uint32_t format = 0;
  int32_t stride = 0;
  uint32_t used = 0;
  uint32_t capacity = 0;
  int64_t lastFrame = -1;

  DeviceVertexBuffer() = default;
  ~DeviceVertexBuffer();
  DeviceVertexBuffer(const DeviceVertexBuffer&) = delete;
  DeviceVertexBuffer& operator=(const DeviceVertexBuffer&) = delete;
  // Capacity count x stride; false when the format is not known or the buffer could
  // not be made.
  bool Create(uint32_t format, int count, uint32_t usageFlags);
  void Upload(const void* data, uint32_t length);
};

// Binds and draws a device vertex buffer with the programs and layout that the format
// and the current shader call for.
void GR_Vertex_Draw(int kind, int count, uint32_t offset, uint32_t format, DeviceVertexBuffer* buffer);
// A frozen script vertex buffer: the batch flushed, the texture on the base stage, the
// whole buffer drawn.
void GR_Vertex_DrawBuffer(int kind, int count, uint32_t offset, uint32_t format, DeviceTexture* texture,
                          DeviceVertexBuffer* buffer);

// Clears the current targets: flags bit 0 colour (0xAABBGGRR), bit 1 depth and stencil.
void GR_Clear(uint32_t colour, float depth, int stencil, uint32_t flags);
// Draws the frame texture over the whole back buffer.
void GR_Draw_FrameToBackBuffer();
// The four built-in shader pairs and their input layouts.
void GR_Shaders_CreateBuiltIn();
void GR_Shaders_ReleaseBuiltIn();

// The figures of the frame so far: vertices drawn, batches drawn (the overlay's
// "vbatches"), ring buffers in the ring.
int GR_Vertex_FrameVertices();
int GR_Vertex_FrameBatches();
int GR_Vertex_RingBufferCount();

// Back to the start without device calls: the batch empty, its block freed, the ring
// and the built-in shaders forgotten.
void VertexBatch_ResetState();
