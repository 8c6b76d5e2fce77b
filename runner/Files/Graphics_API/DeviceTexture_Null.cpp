// Device textures until they exist: no stage binds anything and frames are drawn
// straight into the back buffer.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics_API/DeviceTexture.h"

[[gnu::weak]] void GR_Texture_Set_Stage(int, DeviceTexture*) {}
[[gnu::weak]] void GR_Texture_ResetStages() {}
[[gnu::weak]] bool GR_RenderTarget_Set(int slot, DeviceTexture*) { return slot >= 0 && slot <= 3; }
[[gnu::weak]] void GR_Set_Viewport(int, int, int, int) {}
[[gnu::weak]] void GR_CreateFrameTextures() {}
[[gnu::weak]] void GR_DestroyFrameTextures() {}
[[gnu::weak]] void GR_RecreateFrameTexture() {}
[[gnu::weak]] DeviceTexture* GR_GetFrameTexture() { return nullptr; }
