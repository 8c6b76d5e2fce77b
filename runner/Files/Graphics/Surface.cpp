// Surfaces: the table, creation, resizing and freeing, the target stack, and drawing
// a surface's texture.
#include "Files/Graphics/Surface.h"

#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kBuckets = 128;
constexpr int kStackSize = 17;
constexpr float kDegToRad = 0.017453292f;

struct SurfaceNode {
  SurfaceEntry entry;
  SurfaceNode* next;
};

struct SurfaceStackEntry {
  int32_t viewport[4];
  float view[5];  // x, y, width, height, angle
  float viewMatrix[16];
  float projectionMatrix[16];
  int32_t camera;  // -1 none, -2 destroyed since
  uint8_t cullingOff;
  int32_t targets[4];
  bool operator==(const SurfaceStackEntry&) const = default;
};

struct SurfaceState {
  SurfaceNode* buckets[kBuckets] = {};
  int32_t nextId = 0;
  int32_t appSurfaceId = APP_SURFACE_NONE;
  int32_t appWidth = -1, appHeight = -1;
  bool appEnabled = false, appWasEnabled = false, appDrawEnabled = true;
  int32_t appRememberedWidth = -1, appRememberedHeight = -1;  // -1: the header's window size
  int32_t requestedWidth = -1, requestedHeight = -1;
  bool requestPending = false;
  int32_t targets[4] = {-1, -1, -1, -1};
  SurfaceStackEntry stack[kStackSize] = {};
  int32_t depth = 0;
  bool guiPass = false;
  bool cullSuspend = false;
  bool operator==(const SurfaceState&) const = default;
};
SurfaceState s_surf;

SurfaceNode* FindNode(int id) {
  for (SurfaceNode* n = s_surf.buckets[id & (kBuckets - 1)]; n; n = n->next)
    if (n->entry.id == id) return n;
  return nullptr;
}

void Insert(SurfaceNode* node) {
  SurfaceNode*& head = s_surf.buckets[node->entry.id & (kBuckets - 1)];
  node->next = head;
  head = node;
}

void Remove(int id) {
  for (SurfaceNode** p = &s_surf.buckets[id & (kBuckets - 1)]; *p; p = &(*p)->next)
    if ((*p)->entry.id == id) {
      SurfaceNode* n = *p;
      *p = n->next;
      delete n;
      return;
    }
}

bool CameraMode() { return g_GameFile.modernRuntime; }

void SetAppSize(int id, int w, int h) {
  if (id == s_surf.appSurfaceId) {
    s_surf.appWidth = w;
    s_surf.appHeight = h;
  }
}
}  // namespace

// --- the application surface ---------------------------------------------------------------------

int GR_AppSurface_GetId() { return s_surf.appSurfaceId; }
void GR_AppSurface_SetId(int id) { s_surf.appSurfaceId = id; }

void Surface_RequestAppSurfaceSize(int width, int height) {
  s_surf.requestedWidth = width;
  s_surf.requestedHeight = height;
  s_surf.requestPending = true;
}

bool GR_AppSurface_InUse() { return s_surf.appEnabled; }

bool GR_AppSurface_GetSize(int* width, int* height) {
  if (s_surf.appWidth <= 0 || s_surf.appHeight <= 0) return false;
  *width = s_surf.appWidth;
  *height = s_surf.appHeight;
  return true;
}

void GR_AppSurface_Enable() { s_surf.appEnabled = true; }

void GR_AppSurface_SetEnabled(bool on) {
  if (s_surf.appEnabled && s_surf.appWidth > 0 && s_surf.appHeight > 0) {
    s_surf.appRememberedWidth = s_surf.appWidth;
    s_surf.appRememberedHeight = s_surf.appHeight;
  }
  s_surf.appEnabled = on;
}

void GR_AppSurface_SetDrawEnabled(bool on) { s_surf.appDrawEnabled = on; }
bool GR_AppSurface_DrawEnabled() { return s_surf.appDrawEnabled; }
bool GR_AppSurface_WasEnabled() { return s_surf.appWasEnabled; }
void GR_AppSurface_SetWasEnabled(bool on) { s_surf.appWasEnabled = on; }

void GR_AppSurface_GetRememberedSize(int* width, int* height) {
  *width = s_surf.appRememberedWidth;
  *height = s_surf.appRememberedHeight;
}

void GR_AppSurface_SetRememberedSize(int width, int height) {
  s_surf.appRememberedWidth = width;
  s_surf.appRememberedHeight = height;
}

void GR_AppSurface_SetSize(int width, int height) {
  s_surf.appWidth = width;
  s_surf.appHeight = height;
}

bool GR_AppSurface_TakeRequestedSize(int* width, int* height) {
  if (!s_surf.requestPending) return false;
  s_surf.requestPending = false;
  *width = s_surf.requestedWidth;
  *height = s_surf.requestedHeight;
  return true;
}

// --- the table -----------------------------------------------------------------------------------

int GR_Surface_Create(int width, int height, int id, int format) {
  SurfaceNode* node;
  if (id >= 0) {
    node = FindNode(id);
    if (!node) return -1;
  } else {
    int32_t next = s_surf.nextId;
    while (next < 0 || FindNode(next)) next = next == INT32_MAX || next < 0 ? 0 : next + 1;
    node = new SurfaceNode{{next, -1, 0, 0}, nullptr};
    s_surf.nextId = next == INT32_MAX ? 0 : next + 1;
    Insert(node);
    id = next;
  }
  const int texture = GR_Texture_CreateTarget(width, height, true, 0, format);
  if (texture < 0) {
    SetAppSize(id, 1, 1);
    Remove(id);
    return -1;
  }
  node->entry.texture = texture;
  node->entry.width = width;
  node->entry.height = height;
  SetAppSize(id, width, height);
  return id;
}

bool GR_Surface_Exists(int surface) { return FindNode(surface) != nullptr; }

SurfaceEntry* GR_Surface_Get(int surface) {
  SurfaceNode* n = FindNode(surface);
  return n ? &n->entry : nullptr;
}

int GR_Surface_Get_Width(int surface) {
  if (surface == s_surf.appSurfaceId) return s_surf.appWidth;
  const SurfaceEntry* e = GR_Surface_Get(surface);
  return e ? e->width : -1;
}

int GR_Surface_Get_Height(int surface) {
  if (surface == s_surf.appSurfaceId) return s_surf.appHeight;
  const SurfaceEntry* e = GR_Surface_Get(surface);
  return e ? e->height : -1;
}

int GR_Surface_Get_Texture(int surface) {
  const SurfaceEntry* e = GR_Surface_Get(surface);
  return e ? e->texture : -1;
}

int GR_Surface_Get_Format(int surface) {
  const SurfaceEntry* e = GR_Surface_Get(surface);
  const TextureEntry* t = e ? GR_Texture_Find(e->texture) : nullptr;
  return t && t->texture ? t->texture->format : 0;
}

bool GR_Surface_Format_IsValid(int format) { return format == 6 || (format >= 9 && format <= 15); }

const char* GR_Surface_Format_Name(int format) {
  switch (format) {
    case 6:
      return "surface_rgba8unorm";
    case 9:
      return "surface_r16float";
    case 10:
      return "surface_r32float";
    case 11:
      return "surface_rgba4unorm";
    case 12:
      return "surface_r8unorm";
    case 13:
      return "surface_rg8unorm";
    case 14:
      return "surface_rgba16float";
    case 15:
      return "surface_rgba32float";
  }
  return "surface_unknown";
}

int GR_Surface_Format_Bytes_Per_Pixel(int format) { return Texture_BytesPerTexel(format); }

bool GR_Surface_IsInUse(int surface) {
  for (int s = 0; s < 4; ++s)
    if (s_surf.targets[s] == surface) return true;
  for (int d = 0; d < s_surf.depth; ++d)
    for (int s = 0; s < 4; ++s)
      if (s_surf.stack[d].targets[s] == surface) return true;
  return false;
}

SurfaceEntry* GR_Surface_Release_Texture(int surface) {
  SurfaceEntry* e = GR_Surface_Get(surface);
  if (!e) return nullptr;
  for (int s = 0; s < 4; ++s)
    if (s_surf.targets[s] == surface) {
      GR_Surface_Pop();
      break;
    }
  GR_Texture_Free(e->texture);
  return e;
}

void GR_Surface_Free(int surface, bool force) {
  if (!force && surface == s_surf.appSurfaceId) return;
  GR_Vertex_Flush();
  GR_Surface_Release_Texture(surface);
  Remove(surface);
}

void GR_Surface_FreeAll() {
  for (int b = 0; b < kBuckets; ++b)
    for (SurfaceNode* n = s_surf.buckets[b]; n; n = n->next) GR_Surface_Release_Texture(n->entry.id);
  GR_Surface_ForgetAll();
  s_surf.appSurfaceId = APP_SURFACE_NONE;
}

void GR_Surface_ForgetAll() {
  for (SurfaceNode*& head : s_surf.buckets)
    while (SurfaceNode* n = head) {
      head = n->next;
      delete n;
    }
}

bool GR_Surface_Resize(int surface, int width, int height) {
  if (GR_Surface_IsInUse(surface)) {
    ReportRuntimeError(
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface "
        "stack.");
    return false;
  }
  GR_Vertex_Flush();
  SurfaceEntry* e = GR_Surface_Release_Texture(surface);
  if (!e) return false;
  e->texture = -1;
  e->width = e->height = 0;
  SetAppSize(surface, 1, 1);
  return GR_Surface_Create(width, height, surface, 6) >= 0;
}

TBitmap* GR_Surface_Screenshot_Part(int surface, int x, int y, int width, int height) {
  if (!Display_HasDevice()) return nullptr;
  SurfaceEntry* e = GR_Surface_Get(surface);
  DeviceTexture* t = e ? GR_Texture_Get_Device(e->texture) : nullptr;
  if (!t || width <= 0 || height <= 0) return nullptr;
  GR_Vertex_Flush();
  if (t->format != TEXTURE_FORMAT_RGBA8) {
    Console_DebugPrintf("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                        GR_Surface_Format_Name(t->format), "surface_rgba8unorm");
    return nullptr;
  }
  if (x < 0 || y < 0 || int64_t(x) + width > t->width || int64_t(y) + height > t->height)
    Console_DebugPrintf("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y,
                        width, height);
  // The read leaves whatever lies outside the texture zero.
  uint8_t* pixels = GR_Texture_Read_Rect(t, x, y, width, height);
  if (!pixels) return nullptr;
  TBitmap* bitmap = TBitmap_New();
  bitmap->SetFormat(7);
  bitmap->SetWidth(width);
  bitmap->SetHeight(height);
  int pitch = 0;
  uint8_t* dst = bitmap->Lock(0, nullptr, &pitch);
  for (int row = 0; row < height; ++row)
    std::memcpy(dst + size_t(row) * size_t(pitch), pixels + size_t(row) * size_t(width) * 4, size_t(width) * 4);
  bitmap->Unlock(dst);
  MemFree(pixels);
  return bitmap;
}

// --- targets and the stack -----------------------------------------------------------------------

bool GR_Surface_Set_Target(int slot, int surface) {
  if (slot < 0 || slot > 3) return false;
  const bool changed = s_surf.targets[slot] != surface;
  if (changed && !Display_HasDevice()) return false;
  if (changed) GR_Vertex_Flush();
  SurfaceEntry* e = GR_Surface_Get(surface);
  if (!e) {
    ReportRuntimeError("Trying to set a surface target that does not exist.");
    return false;
  }
  DeviceTexture* t = GR_Texture_Get_Device(e->texture);
  if (!t) return false;
  if (s_surf.depth > kStackSize - 1) {
    ReportRuntimeError("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  if (slot != 0) {
    if (!changed) return true;
    s_surf.targets[slot] = surface;
    return GR_RenderTarget_Set(slot, t);
  }
  SurfaceStackEntry& saved = s_surf.stack[s_surf.depth];
  saved = SurfaceStackEntry{};
  int vx, vy, vw, vh;
  GR_Get_Viewport(&vx, &vy, &vw, &vh);
  saved.viewport[0] = vx, saved.viewport[1] = vy, saved.viewport[2] = vw, saved.viewport[3] = vh;
  CCamera* camera = CameraManager().GetActiveCamera();
  if (CameraMode() && camera) {
    saved.view[0] = camera->GetViewX();
    saved.view[1] = camera->GetViewY();
    saved.view[2] = camera->GetViewWidth();
    saved.view[3] = camera->GetViewHeight();
    saved.view[4] = camera->GetViewAngle();
    camera->GetViewMatrix(saved.viewMatrix);
    camera->GetProjMatrix(saved.projectionMatrix);
    saved.camera = camera->GetID();
  } else {
    const GraphicsViewArea& v = g_Graphics.currentView;
    saved.view[0] = v.x, saved.view[1] = v.y, saved.view[2] = v.width, saved.view[3] = v.height;
    saved.view[4] = v.angle;
    saved.camera = -1;
  }
  saved.cullingOff = s_surf.cullSuspend ? 1 : 0;
  std::memcpy(saved.targets, s_surf.targets, sizeof saved.targets);
  ++s_surf.depth;
  if (!changed) return true;
  if (!GR_RenderTarget_Push()) {
    ReportRuntimeError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  if (!GR_RenderTarget_Set(0, t)) return false;
  Graphics_SetViewport(0, 0, e->width, e->height);
  if (CameraMode()) SetDefaultCameraView(0, 0, float(e->width), float(e->height), 0);
  else Graphics_SetView2D(0, 0, float(e->width), float(e->height), 0);
  s_surf.targets[0] = surface;
  return true;
}

bool GR_Surface_Pop() {
  if (s_surf.depth == 0) {
    ReportRuntimeError("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
    return false;
  }
  const SurfaceStackEntry saved = s_surf.stack[s_surf.depth - 1];
  bool changed = false;
  for (int s = 3; s >= 0; --s)
    if (saved.targets[s] != s_surf.targets[s]) changed = true;
  if (changed) {
    if (!Display_HasDevice()) return false;
    GR_Vertex_Flush();
    if (!GR_RenderTarget_Pop()) return false;
  }
  --s_surf.depth;
  std::memcpy(s_surf.targets, saved.targets, sizeof s_surf.targets);
  s_surf.cullSuspend = saved.cullingOff != 0;
  if (s_surf.guiPass && s_surf.depth == 0) {
    SetupGUIView();
    if (changed) Views_MarkChanged();
    return true;
  }
  if (!changed) return true;
  Graphics_SetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
  if (CameraMode()) {
    CCameraManager& m = CameraManager();
    CCamera* camera = saved.camera >= 0 ? m.GetCamera(saved.camera) : nullptr;
    bool done = false;
    if (camera) {
      m.SetActiveCamera(saved.camera);
      camera->SetViewMatrix(saved.viewMatrix);
      camera->SetProjectionMatrix(saved.projectionMatrix);
      camera->Apply();
      done = camera != m.GetDefaultCamera();
    }
    if (!done) {
      CCamera* active = m.GetActiveCamera();
      Camera_SetupView(saved.view[0], saved.view[1], saved.view[2], saved.view[3], saved.view[4], active);
      if (active && saved.camera != -1) {
        active->SetViewMatrix(saved.viewMatrix);
        active->SetProjectionMatrix(saved.projectionMatrix);
        active->Apply();
      }
    }
  } else {
    Graphics_SetView2D(saved.view[0], saved.view[1], saved.view[2], saved.view[3], saved.view[4]);
  }
  Views_MarkChanged();
  return true;
}

int GR_Surface_Get_Target() { return s_surf.targets[0]; }
int GR_Surface_Get_Target_Ext(int slot) { return slot >= 0 && slot < 4 ? s_surf.targets[slot] : -1; }
int GR_Surface_Get_StackDepth() { return s_surf.depth; }

void SurfaceStack_ForgetCamera(int cameraId) {
  for (int d = 0; d < s_surf.depth; ++d)
    if (s_surf.stack[d].camera == cameraId) s_surf.stack[d].camera = -2;
}

void GR_Surface_SetGUIPass(bool on) { s_surf.guiPass = on; }
void GR_SetCullSuspend(bool on) { s_surf.cullSuspend = on; }
bool GR_GetCullSuspend() { return s_surf.cullSuspend; }

// --- drawing -------------------------------------------------------------------------------------

void GR_Surface_Draw(int surface, float x, float y) {
  if (const SurfaceEntry* e = GR_Surface_Get(surface)) GR_Texture_Draw_Simple(e->texture, x, y);
}

void GR_Surface_Draw_Ext(int surface, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha) {
  if (const SurfaceEntry* e = GR_Surface_Get(surface))
    GR_Texture_Draw(e->texture, 0, 0, x, y, xscale, yscale, angle * kDegToRad, colour, alpha);
}

void GR_Surface_Draw_Stretched(int surface, float x, float y, float width, float height, uint32_t colour,
                               float alpha) {
  const SurfaceEntry* e = GR_Surface_Get(surface);
  if (!e || !(width > 0) || !(height > 0) || e->width <= 0 || e->height <= 0) return;
  GR_Texture_Draw(e->texture, 0, 0, x, y, width / float(e->width), height / float(e->height), 0, colour, alpha);
}

bool GR_Surface_Draw_Part(int surface, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, uint32_t colour, float alpha) {
  const SurfaceEntry* e = GR_Surface_Get(surface);
  if (!e) {
    ReportRuntimeError("Trying to use non-existing surface.");
    return false;
  }
  return GR_Texture_DrawPart(e->texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

void GR_Surface_Draw_General(int surface, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha) {
  if (const SurfaceEntry* e = GR_Surface_Get(surface))
    GR_Texture_DrawGeneral(e->texture, left, top, width, height, x, y, xscale, yscale, angle * kDegToRad, c1, c2, c3,
                           c4, alpha);
}

void GR_Surface_Draw_Tiled(int surface, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                           float left, float top, float width, float height, uint32_t colour, float alpha) {
  if (const SurfaceEntry* e = GR_Surface_Get(surface))
    GR_Texture_DrawTiled(e->texture, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, width, height, colour,
                         alpha);
}

void Surface_ResetState() {
  GR_Surface_ForgetAll();
  s_surf = SurfaceState{};
}

bool Surface_StateIsFresh() { return s_surf == SurfaceState{}; }
