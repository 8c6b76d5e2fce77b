// The fuzz build has no graphics device and no surfaces. The texture table still makes
// a record for every page it reads, so device texture records are plain memory here,
// and the surface table is empty.
#include <cstdlib>

#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/EmbeddedImages.h"
#include "Files/Particle/Particle.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"

int Texture_BytesPerTexel(int format) {
  switch (format) {
    case 6:
    case 10:
      return 4;
    case 9:
    case 11:
    case 13:
      return 2;
    case 14:
      return 8;
    case 15:
      return 16;
  }
  return 1;
}

DeviceTexture* GR_Texture_CreateDevice(int width, int height, int mipLimit, uint32_t, int format) {
  if (width <= 0 || height <= 0) return nullptr;
  DeviceTexture* t = static_cast<DeviceTexture*>(MemAllocZero_CodeMain(sizeof(DeviceTexture)));
  t->width = width;
  t->height = height;
  t->mipLimit = mipLimit;
  t->format = format;
  t->textureId = -1;
  // Small textures keep CPU pixels: the glyph caches of run-time fonts write them.
  if (int64_t(width) * height <= 256 * 256) {
    t->pixels = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(width) * height * Texture_BytesPerTexel(format)));
  }
  return t;
}
DeviceTexture* GR_Texture_CreateFromPixels(const uint8_t*, size_t, int width, int height, TextureImageDesc*,
                                           int format) {
  return GR_Texture_CreateDevice(width, height, 0, 0, format);
}
void GR_Texture_Destroy(DeviceTexture* t) {
  if (!t) return;
  MemFree(t->pixels);
  if (t->image && !IsInWADMemory(t->image) && !IsInEmbeddedImageTable(t->image))
    MemFree(const_cast<uint8_t*>(t->image));
  MemFree(t);
}
namespace Graphics {
bool CopySurface(DeviceTexture*, int, int, const uint8_t*, size_t, int) { return false; }
}  // namespace Graphics
void GR_Texture_Upload(DeviceTexture*, const uint8_t*, int, int) {}
void GR_Texture_Prefetch(DeviceTexture*) {}
bool GR_IsFormatSupported(int) { return false; }
uint8_t* GR_Texture_Read_Rect(DeviceTexture*, int, int, int, int) { return nullptr; }
void GR_Texture_Write_Rect(const uint8_t*, DeviceTexture*, int, int, int, int) {}
void GR_Vertex_Flush() {}
bool GR_Texture_UploadRect(DeviceTexture*, int, int, int, int) { return true; }
// Distance-field fonts set the filters of their sampler: no device, nothing kept.
void RenderStateManager::SetSamplerState(int, int, uint32_t) {}
uint32_t RenderStateManager::GetSamplerState(int, int) const { return 0; }

bool GR_Surface_Exists(int) { return false; }
int GR_Surface_Get_Width(int) { return -1; }
int GR_Surface_Get_Height(int) { return -1; }
int GR_Surface_Get_Texture(int) { return -1; }
int GR_Surface_Get_Format(int) { return 0; }
int GR_Surface_Format_Bytes_Per_Pixel(int) { return 4; }
void GR_Surface_ForgetAll() {}
void SurfaceStack_ForgetCamera(int) {}

// Drawing reaches no device here: paths and sprites reserve nothing.
GraphicsState g_Graphics;
void* GR_Vertex_Reserve(int, DeviceTexture*, uint32_t, int) { return nullptr; }
float GR_GetDepth() { return 0; }
uint32_t Draw_GetPackedColour() { return 0xFF000000u; }

// Particle drawing and its shape images: no reader reaches them.
void Particle_ReleaseShapeTextures() {}
void Particle_InitShapes() {}
void ParticleSystem_Draw(int32_t, uint32_t, float) {}

// Particle colours: the blend is not what a reader is fuzzed for.
ColourHSV ColourHSV_Set(float hue, float saturation, float value) { return ColourHSV{hue, saturation, value}; }
uint32_t ColourHSV_ToRGB(const ColourHSV& hsv) { return (uint32_t)hsv.value; }
uint32_t Colour_Merge(uint32_t colour1, uint32_t, float) { return colour1; }

// Rooms start with the default text draw state; there is no text to draw here.
void Draw_ResetDefaults() {}
void Draw_ResetTextState() {}

// The shader readers' device side: device shaders are parsed but never made, and
// there are no script vertex buffers or formats.
#include "Files/Graphics/MatrixBuiltins.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
void GR_CheckHResult(int32_t, const char*, const char*, int) {}
void GR_Vertex_SetBaseStage(int) {}
void Surface_RegisterShaderFunctions() {}
VertexFormat* VertexFormat_Get(uint32_t) { return nullptr; }
VertexBuffer* VertexBuffer_Get(int) { return nullptr; }
void VertexBuffer_FreeDeviceBuffers() {}
TransformMatrices g_Matrices;
MatrixBuiltinState::MatrixBuiltinState() : stack{}, lights{} {}
MatrixBuiltinState g_MatrixBuiltins;

// Layer effects need the drawing layer: no effect exists, nothing steps or is called.
class CRoom;
void EffectsManager_Init() {}
void EffectsManager_ReleaseObjects() {}
void EffectsManager_ResetState() {}
bool EffectsManager_StateIsFresh() { return true; }
void Layers_StepFX(CRoom*) {}
void Layers_CallFXMethod(const char*, CRoom*, bool) {}
void Layers_FreeAllFX() {}

// Vector sprite drawing: no SWF anti-aliasing, no viewport, no white texture.
bool Draw_GetSwfAA() { return true; }
float Draw_GetSwfAALevel() { return 1; }
bool GR_Get_Viewport(int*, int*, int*, int*) { return false; }
DeviceTexture* GR_GetWhiteTexture() { return nullptr; }
uint32_t RenderStateManager::GetRenderState(int) const { return 0; }
void RenderStateManager::SetRenderState(int, uint32_t) {}
void GR_Matrix_Get(int, float out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// No debug overlay: markers and debug text go nowhere.
void Profiler_BeginMarker(uint32_t, const char*) {}
void Profiler_EndMarker() {}
int Debug_DrawOutlinedText(float, float, uint32_t, uint32_t, const char*, ...) { return 0; }
int Debug_TextWidth(const char*, int) { return 0; }
