#pragma once
// Device textures: every image the renderer samples or draws into (texture pages,
// run-time sprite frames, surfaces, glyph caches, the frame texture, the white
// texture), with its CPU pixels or stored image and the device objects made from them
// on demand; the eight texture stages; the render-target stack of four colour slots
// and a depth slot per level; the viewport and scissor. Game thread only.
#include <cstddef>
#include <cstdint>

// Texture format codes (the surface formats): 6 RGBA8, 9 R16F, 10 R32F, 11 RGBA4,
// 12 R8, 13 RG8, 14 RGBA16F, 15 RGBA32F. 1 to 5 are block-compressed formats the
// device does not offer; like any other code they make no device objects.
constexpr int TEXTURE_FORMAT_RGBA8 = 6;

// DeviceTexture flags.
constexpr uint32_t TEXTURE_FLAG_NO_SCALE = 0x2;      // exempt from the global texture scale
constexpr uint32_t TEXTURE_FLAG_WANTS_MIPS = 0x10;
constexpr uint32_t TEXTURE_FLAG_RESIDENT = 0x80;     // device objects made since the last release
constexpr uint32_t TEXTURE_FLAG_NEVER_FLUSH = 0x100;
constexpr uint32_t TEXTURE_FLAG_WANTS_DEPTH = 0x200;

// Creation flags of GR_Texture_CreateDevice.
constexpr uint32_t TEXTURE_CREATE_TARGET = 0x2;
constexpr uint32_t TEXTURE_CREATE_DEPTH = 0x4;  // with TEXTURE_CREATE_TARGET
constexpr uint32_t TEXTURE_CREATE_MIPS = 0x20;
constexpr uint32_t TEXTURE_CREATE_NEVER_FLUSH = 0x40;

// DeviceTextureResources flags.
constexpr uint32_t TEXRES_UNRESOLVED = 0x1;
constexpr uint32_t TEXRES_MULTISAMPLED = 0x2;
constexpr uint32_t TEXRES_MIP_CAPABLE = 0x4;
constexpr uint32_t TEXRES_MIPS_GENERATED = 0x8;

// The device objects of one texture.
struct DeviceTextureResources {
  int width, height, format, levels;  // of the main texture
  uint32_t texture;                   // main texture (sampled; the resolve target when multisampled)
  uint32_t multisampled;              // colour renderbuffer drawn into when multisampled, or 0
  uint32_t depth;                     // depth-stencil renderbuffer of a target with depth, or 0
  bool target;                        // made as a render target
  uint32_t flags;                     // TEXRES_*
};

struct DeviceTexture {
  int format;
  int width, height;
  int mipLimit;   // extra levels allowed; 0: as many as the size gives
  int textureId;  // in the texture table; -1 none
  uint32_t flags;
  DeviceTextureResources* resources;  // none until first use, after a flush, after device loss
  uint8_t* pixels;                    // CPU pixels: width x height x texel size bytes, or none
  const uint8_t* image;               // stored encoded image, or none
  int imageLength;
  // Whether the image is ours to free. Decided when the image is adopted: the game data
  // file it may point into can be released before the texture is.
  bool ownsImage;
  DeviceTexture* next;
};

// The description of an image made from pixels (GR_Texture_CreateFromPixels).
struct TextureImageDesc {
  int width, height;
  int bitsPerTexel;
  int format;
};

// Bytes per texel of a format code: 16, 8, 4, 2 or 1 (every code the device has no
// format for counts 1).
int Texture_BytesPerTexel(int format);

// A new texture in the list; none when width or height is 0 (or below).
DeviceTexture* GR_Texture_CreateDevice(int width, int height, int mipLimit, uint32_t creationFlags, int format);
DeviceTexture* GR_Texture_CreateFromPixels(const uint8_t* pixels, size_t length, int width, int height,
                                           TextureImageDesc* desc, int format);
namespace Graphics {
// Copies source pixels into the texture's CPU pixels (and the device texture), repeating
// the last column and row for filtering; false on a format or length mismatch.
bool CopySurface(DeviceTexture* texture, int sourceWidth, int sourceHeight, const uint8_t* source, size_t sourceLength,
                 int sourceFormat);
}  // namespace Graphics
// Mip modes: -1 keep what exists, 0 none, 1 levels, 2 levels when the texture wants them.
void SetupD3DTexture(DeviceTexture* texture, int mipMode, const uint8_t* pixels, int width, int height);
void GR_Texture_EnsureDevice(DeviceTexture* texture, bool resolve, int mipMode, const uint8_t* pixels, int width,
                             int height);
void GR_Texture_Prefetch(DeviceTexture* texture);
void GR_Texture_Upload(DeviceTexture* texture, const uint8_t* pixels, int width, int height);
bool GR_Texture_UploadRect(DeviceTexture* texture, int x, int y, int width, int height);
void GR_Texture_ReleaseDeviceObjects(DeviceTexture* texture);
void GR_Texture_Flush(DeviceTexture* texture);
void GR_Texture_Destroy(DeviceTexture* texture);
// A new buffer of width x height texels (the caller frees it with MemFree), the parts
// outside the texture zero; none when nothing of the rectangle lies inside.
uint8_t* GR_Texture_Read_Rect(DeviceTexture* texture, int x, int y, int width, int height);
uint8_t* GR_Texture_Get_Pixels(DeviceTexture* texture, int x, int y, int width, int height);
uint8_t* GR_Read_BackBuffer_Rect(int x, int y, int width, int height, int* format);
void GR_Texture_Write_Rect(const uint8_t* pixels, DeviceTexture* texture, int x, int y, int width, int height);
// Draws a rectangle of the source into the current target (the destination).
void GR_Texture_CopyRect(DeviceTexture* destination, int x, int y, DeviceTexture* source, int sourceX, int sourceY,
                         int width, int height);

// Stages 0..7.
void GR_Texture_BindStage(int stage, DeviceTexture* texture, bool force);
// Records the texture of a stage with the render-state manager and binds it (none
// binds the white texture).
void GR_Texture_Set_Stage(int stage, DeviceTexture* texture);
DeviceTexture* GR_Texture_Get_Stage(int stage);
// Every stage empty.
void GR_Texture_ResetStages();
// The texture swaps counted since the last call.
int GR_Texture_TakeSwapCount();

// The render-target stack: eight levels; level 0 is in use from the start.
bool GR_RenderTarget_Push();
bool GR_RenderTarget_Pop();
// Colour slot 0..3 of the top level (slot 0 also gives the depth target); false for
// another slot.
bool GR_RenderTarget_Set(int slot, DeviceTexture* texture);
int GR_RenderTarget_Top();
DeviceTexture* GR_RenderTarget_Get(int slot);
DeviceTexture* GR_RenderTarget_GetDepth();

// The device viewport (depth 0..1) and a scissor box of the same area.
void GR_Set_Viewport(int x, int y, int width, int height);
// The last viewport given; false while none was (the device's own covers the target).
bool GR_Get_Viewport(int* x, int* y, int* width, int* height);
void GR_Set_Scissor(int x, int y, int width, int height);

bool GR_IsFormatSupported(int format);
void GR_SetMaxTextureSize();

// The frame texture every frame is drawn into (sized like the window's drawable area)
// and the 16 x 16 white texture: made with the device, made again after a resize,
// gone with the device.
void GR_CreateFrameTextures();
void GR_DestroyFrameTextures();
void GR_RecreateFrameTexture();
DeviceTexture* GR_GetFrameTexture();
DeviceTexture* GR_GetWhiteTexture();
// The newest texture of the list of every device texture.
DeviceTexture* GR_Texture_First();

// Back to the start: every texture of the list destroyed without device calls (the
// device went with them), stages and stack empty.
void DeviceTexture_ResetState();
