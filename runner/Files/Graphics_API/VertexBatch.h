#pragma once
// The vertex batch, the built-in shaders, clearing and the final pass of a frame.
// Game thread only.
#include <cstdint>

struct DeviceTexture;

// Room for count vertices of a primitive kind (1 point list .. 6 triangle fan), one
// texture (or none) and one vertex format (16, 24, 36, or a script-made format); the
// caller writes exactly that many there. Null when no room can be had.
void* GR_Vertex_Reserve(int kind, DeviceTexture* texture, uint32_t format, int count);
// Draws and empties the batch, then sends the pending render states; safe when empty.
void GR_Vertex_Flush();
// End of a frame: the batch is emptied and the ring buffers become reusable.
void GR_Vertex_FrameEnd();
// The texture stage the batch binds its texture to (0 for the built-in shaders).
void GR_Vertex_SetBaseStage(int stage);
// Clears the current targets: flags bit 0 colour (0xAABBGGRR), bit 1 depth and stencil.
void GR_Clear(uint32_t colour, float depth, int stencil, uint32_t flags);
// Draws the frame texture over the whole back buffer.
void GR_Draw_FrameToBackBuffer();
// The four built-in shader pairs and their input layouts.
void GR_Shaders_CreateBuiltIn();
void GR_Shaders_ReleaseBuiltIn();
