#pragma once
// Surfaces: off-screen render targets that scripts create, draw into, draw with and
// free by id; the surface target stack that saves and restores the render targets,
// viewport, view and projection around drawing into a surface; the application
// surface's id and size. Game thread only.
#include <cstdint>

class TBitmap;

struct SurfaceEntry {
  int32_t id;
  int32_t texture;  // texture id of the render target, -1 while it has none
  int32_t width, height;
};

// The application surface id while there is none (never a valid surface id).
constexpr int32_t APP_SURFACE_NONE = int32_t(0xFEEEDEAD);

// Frees the render target of every surface (device loss, shutdown, display reset);
// every id is gone afterwards and scripts make their surfaces again.
void GR_Surface_FreeAll();
// Empties the table without touching textures (the texture table already freed them).
void GR_Surface_ForgetAll();
// The application surface as the window sees it: whether the room is drawn through it,
// and its size (false when it has none).
bool GR_AppSurface_InUse();
bool GR_AppSurface_GetSize(int* width, int* height);
// Start-up: the application surface requested and in use.
void GR_AppSurface_Enable();
// application_surface_enable: switching it on or off takes effect at the next frame;
// the size it has now is what it comes back with.
void GR_AppSurface_SetEnabled(bool on);
// application_surface_draw_enable: whether the frame puts the surface into the window.
void GR_AppSurface_SetDrawEnabled(bool on);
bool GR_AppSurface_DrawEnabled();
// The frame's bookkeeping: whether it was enabled in the previous frame, the size it is
// made with when it comes back, and the size answered for it.
bool GR_AppSurface_WasEnabled();
void GR_AppSurface_SetWasEnabled(bool on);
void GR_AppSurface_GetRememberedSize(int* width, int* height);
void GR_AppSurface_SetRememberedSize(int width, int height);
void GR_AppSurface_SetSize(int width, int height);
// The application surface's id (APP_SURFACE_NONE when none) as the room code sets it,
// and the size surface_resize asked for it (taken once by the frame).
int GR_AppSurface_GetId();
void GR_AppSurface_SetId(int id);
bool GR_AppSurface_TakeRequestedSize(int* width, int* height);
void Surface_RequestAppSurfaceSize(int width, int height);

// A new surface (id < 0) or a new render target for an existing one; the id or -1.
int GR_Surface_Create(int width, int height, int id, int format);
bool GR_Surface_Exists(int surface);
SurfaceEntry* GR_Surface_Get(int surface);
// Size in pixels, -1 when unknown (the application surface answers its own size).
int GR_Surface_Get_Width(int surface);
int GR_Surface_Get_Height(int surface);
// The texture id of the surface's render target, -1 when none.
int GR_Surface_Get_Texture(int surface);
// The surface's pixel format (the surface_* format numbers), 0 when none.
int GR_Surface_Get_Format(int surface);
bool GR_Surface_Format_IsValid(int format);
const char* GR_Surface_Format_Name(int format);
// Bytes per pixel of a surface format.
int GR_Surface_Format_Bytes_Per_Pixel(int format);
void GR_Surface_Free(int surface, bool force);
bool GR_Surface_Resize(int surface, int width, int height);
SurfaceEntry* GR_Surface_Release_Texture(int surface);
// A new 32-bit bitmap of a rectangle of the surface, or none.
TBitmap* GR_Surface_Screenshot_Part(int surface, int x, int y, int width, int height);

// Targets: slot 0 pushes the surface stack, slots 1 to 3 only bind.
bool GR_Surface_Set_Target(int slot, int surface);
bool GR_Surface_Pop();
int GR_Surface_Get_Target();
int GR_Surface_Get_Target_Ext(int slot);
int GR_Surface_Get_StackDepth();
// Whether the surface is bound to a slot or saved in a stack entry.
bool GR_Surface_IsInUse(int surface);
// A destroyed camera: the saved surface-stack entries that name it restore their
// saved rectangle instead when popped.
void SurfaceStack_ForgetCamera(int cameraId);
// The Draw GUI pass is being drawn (the room drawer says so): popping to the bottom
// sets up the GUI view.
void GR_Surface_SetGUIPass(bool on);
// The flag that switches off sprite culling against the view (saved on the stack).
void GR_SetCullSuspend(bool on);
bool GR_GetCullSuspend();

// Drawing a surface's texture (angles in degrees; colours 0xBBGGRR; alpha 0..1).
void GR_Surface_Draw(int surface, float x, float y);
void GR_Surface_Draw_Ext(int surface, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha);
void GR_Surface_Draw_Stretched(int surface, float x, float y, float width, float height, uint32_t colour,
                               float alpha);
bool GR_Surface_Draw_Part(int surface, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, uint32_t colour, float alpha);
void GR_Surface_Draw_General(int surface, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha);
void GR_Surface_Draw_Tiled(int surface, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                           float left, float top, float width, float height, uint32_t colour, float alpha);

// The surface and texture built-ins: the routine of one by name (the graphics group
// registers them in its order), and the tileset texture built-ins.
class QXObjectBase;
struct RValue;
// A texel of a surface format as a script value (a number, or an array of 4 reals);
// false, the value the real 0, for a format with no conversion.
struct RValue;
bool Surface_PixelToValue(RValue* result, const uint8_t* texel, int format);
typedef void (*SurfaceBuiltin)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);
SurfaceBuiltin Surface_FindBuiltin(const char* name);
void Surface_RegisterTilesetFunctions();
void Surface_RegisterShaderFunctions();
// Back to the state of a process start (the textures go with the texture table).
void Surface_ResetState();
bool Surface_StateIsFresh();
