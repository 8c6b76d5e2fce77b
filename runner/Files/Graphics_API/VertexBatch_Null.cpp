// The vertex batch until it exists: nothing is drawn, and a flush still sends the
// pending render states, as every flush does. Without render targets a clear clears
// the back buffer.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"

[[gnu::weak]] void* GR_Vertex_Reserve(int, DeviceTexture*, uint32_t, int) { return nullptr; }
[[gnu::weak]] void GR_Vertex_Flush() { g_RenderStateManager.ApplyRenderStates(); }
[[gnu::weak]] void GR_Vertex_FrameEnd() {}
[[gnu::weak]] void GR_Vertex_SetBaseStage(int) {}
[[gnu::weak]] void GR_Clear(uint32_t colour, float depth, int, uint32_t flags) {
  if (!Display_HasDevice() || flags == 0) return;
  const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                         float((colour >> 16) & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
  uint32_t deviceFlags = 0;
  if (flags & 1) deviceFlags |= GPU_CLEAR_COLOUR;
  if (flags & 2) deviceFlags |= GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL;
  Gpu().Clear(deviceFlags, rgba, depth, 0);
}
[[gnu::weak]] void GR_Draw_FrameToBackBuffer() {}
[[gnu::weak]] void GR_Shaders_CreateBuiltIn() {}
[[gnu::weak]] void GR_Shaders_ReleaseBuiltIn() {}
