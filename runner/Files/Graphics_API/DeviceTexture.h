#pragma once
// Device textures, the texture stages and the render-target stack. Game thread only.

struct DeviceTexture;

// Records the texture of a stage 0..7 with the render-state manager and binds it (none
// binds the white texture).
void GR_Texture_Set_Stage(int stage, DeviceTexture* texture);
// Every stage empty.
void GR_Texture_ResetStages();
// Colour slot 0..3 of the top level of the render-target stack (slot 0 also gives the
// depth target); false for another slot.
bool GR_RenderTarget_Set(int slot, DeviceTexture* texture);
// The device viewport (depth 0..1) and a scissor box of the same area.
void GR_Set_Viewport(int x, int y, int width, int height);

// The frame texture every frame is drawn into (sized like the window's drawable area)
// and the 1 x 1 white texture: made with the device, made again after a resize, gone
// with the device.
void GR_CreateFrameTextures();
void GR_DestroyFrameTextures();
void GR_RecreateFrameTexture();
DeviceTexture* GR_GetFrameTexture();
