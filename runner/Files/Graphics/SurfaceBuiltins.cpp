// The surface, texture and tileset built-ins.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Debug/Debugger.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
typedef void (*Builtin)(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);

const char kNoSurface[] = "Trying to use non-existing surface.";

void DebuggerMessage(const char* text) {
  if (g_GameFile.modernRuntime && !g_GameFile.debuggerDisabled) Debug_AddMessage(text, 4);
}

void SetTextureValue(RValue* result, int64_t value) {
  RValue_SetPointer(result, reinterpret_cast<void*>(intptr_t(value)));
}

// --- surfaces ------------------------------------------------------------------------------------

void F_SurfaceCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc < 2) {
    ReportRuntimeError("surface_create() - wrong number of arguments");
    return;
  }
  const int w = QXGetArgInt32(args, 0), h = QXGetArgInt32(args, 1);
  if (w <= 0 || h <= 0) {
    ReportRuntimeError("Can't create a surface with either a width or height with a value less than or equal to zero");
    return;
  }
  int format = 6;
  if (argc >= 3) {
    format = QXGetArgInt32(args, 2);
    if (!GR_Surface_Format_IsValid(format)) {
      ReportRuntimeError("Surface can't be created with format %d\n", format);
      return;
    }
    if (!GR_Texture_IsFormatSupported(format)) {
      ReportRuntimeError("Platform doesn't support surface created with format %d\n", format);
      return;
    }
  }
  const int id = GR_Surface_Create(w, h, -1, format);
  RValue_SetReal(&result, id);
  char text[96];
  std::snprintf(text, sizeof text, "Create %ix%i surface (id %i)", w, h, id);
  DebuggerMessage(text);
}

void F_SurfaceCreateExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
  ReportRuntimeError("surface_create_ext() not supported");
}

void F_SurfaceExists(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, GR_Surface_Exists(QXGetArgInt32(args, 0)));
}

void F_SurfaceFree(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  const int id = QXGetArgInt32(args, 0);
  if (id < 0) return;
  if (GR_Surface_IsInUse(id)) {
    ReportRuntimeError(
        "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
        "stack.");
    return;
  }
  GR_Surface_Free(id, false);
  char text[64];
  std::snprintf(text, sizeof text, "Free surface (id %i)", id);
  DebuggerMessage(text);
}

void F_SurfaceResize(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  const int id = QXGetArgInt32(args, 0), w = QXGetArgInt32(args, 1), h = QXGetArgInt32(args, 2);
  if (w < 1 || h < 1 || w > 8192 || h > 8192) {
    ReportRuntimeError("Invalid surface dimensions");
    return;
  }
  if (id == GR_AppSurface_GetId()) {
    Surface_RequestAppSurfaceSize(w, h);
    RValue_SetReal(&result, 1);
    return;
  }
  if (!GR_Surface_Exists(id)) {
    ReportRuntimeError("Surface does not exist");
    return;
  }
  if (!GR_Surface_Resize(id, w, h)) return;
  RValue_SetReal(&result, 1);
  char text[96];
  std::snprintf(text, sizeof text, "Resize surface to %ix%i (id %i)", w, h, id);
  DebuggerMessage(text);
}

void F_SurfaceGetWidth(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, GR_Surface_Get_Width(QXGetArgInt32(args, 0)));
}

void F_SurfaceGetHeight(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, GR_Surface_Get_Height(QXGetArgInt32(args, 0)));
}

void F_SurfaceGetTexture(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int id = QXGetArgInt32(args, 0);
  SetTextureValue(&result, GR_Surface_Exists(id) ? GR_Surface_Get_Texture(id) : -1);
}

void F_SurfaceGetFormat(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, GR_Surface_Get_Format(QXGetArgInt32(args, 0)));
}

void F_SurfaceFormatIsSupported(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int format = QXGetArgInt32(args, 0);
  RValue_SetBool(&result, GR_Surface_Format_IsValid(format) && GR_Texture_IsFormatSupported(format));
}

void F_SurfaceGetTarget(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, GR_Surface_Get_Target());
}

void F_SurfaceGetTargetExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, GR_Surface_Get_Target_Ext(QXGetArgInt32(args, 0)));
}

void F_SurfaceSetTarget(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, GR_Surface_Set_Target(0, QXGetArgInt32(args, 0)));
}

void F_SurfaceSetTargetExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, GR_Surface_Set_Target(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1)));
}

void F_SurfaceResetTarget(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetBool(&result, GR_Surface_Pop());
}

void F_SurfaceDepthDisable(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  GR_Texture_SetSurfaceDepth(!QXGetArgBool(args, 0));
}

void F_SurfaceGetDepthDisable(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetBool(&result, !GR_Texture_GetSurfaceDepth());
}

float HalfToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h >> 15) << 31;
  int exponent = (h >> 10) & 31;
  uint32_t mantissa = h & 0x3FF;
  uint32_t bits;
  if (exponent == 31) {
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // A subnormal half is a normal float.
      exponent = 1;
      while (!(mantissa & 0x400)) {
        mantissa <<= 1;
        --exponent;
      }
      bits = sign | (uint32_t(exponent + 112) << 23) | ((mantissa & 0x3FF) << 13);
    }
  } else {
    bits = sign | (uint32_t(exponent + 112) << 23) | (mantissa << 13);
  }
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The texel at (x, y) converted by format; false (result left) when it cannot be read.
bool PixelValue(RValue* result, int surface, int x, int y) {
  const SurfaceEntry* e = GR_Surface_Get(surface);
  if (!e) {
    ReportRuntimeError(kNoSurface);
    return false;
  }
  RValue_SetReal(result, 0);
  DeviceTexture* t = GR_Texture_Get_Device(e->texture);
  if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height) return true;
  uint8_t* p = GR_Texture_Read_Rect(t, x, y, 1, 1);
  if (!p) return true;
  const bool known = Surface_PixelToValue(result, p, t->format);
  MemFree(p);
  if (!known) {
    ReportRuntimeError("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                       GR_Surface_Format_Name(t->format));
    return false;
  }
  return true;
}

}  // namespace

bool Surface_PixelToValue(RValue* result, const uint8_t* p, int format) {
  switch (format) {
    case 6: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      RValue_SetReal(result, double(v));
      break;
    }
    case 11: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      // B4G4R4A4: blue in the low nibble, then green, red and alpha.
      const uint32_t b = v & 15, g = (v >> 4) & 15, r = (v >> 8) & 15, a = (v >> 12) & 15;
      auto widen = [](uint32_t n) { return uint32_t(double(n) / 15.0 * 255.0); };
      RValue_SetReal(result, double(widen(r) | (widen(g) << 8) | (widen(b) << 16) | (widen(a) << 24)));
      break;
    }
    case 12:
      RValue_SetReal(result, p[0]);
      break;
    case 13:
      RValue_SetReal(result, double(p[0] | (p[1] << 8)));
      break;
    case 9:
    case 10: {
      double v[4] = {0, 0, 0, 0};
      if (format == 9) {
        uint16_t h;
        std::memcpy(&h, p, 2);
        v[0] = HalfToFloat(h);
      } else {
        float f;
        std::memcpy(&f, p, 4);
        v[0] = f;
      }
      Array_CreateReals(result, 4, v);
      break;
    }
    case 14:
    case 15: {
      double v[4];
      for (int c = 0; c < 4; ++c) {
        if (format == 14) {
          uint16_t h;
          std::memcpy(&h, p + 2 * c, 2);
          v[c] = HalfToFloat(h);
        } else {
          float f;
          std::memcpy(&f, p + 4 * c, 4);
          v[c] = f;
        }
      }
      Array_CreateReals(result, 4, v);
      break;
    }
    default:
      RValue_SetReal(result, 0);
      return false;
  }
  return true;
}

namespace {

void F_SurfaceGetPixelExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  PixelValue(&result, QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}

void F_SurfaceGetPixel(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!PixelValue(&result, QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2))) return;
  if ((result.kind & KIND_MASK) == VALUE_REAL) {
    RValue_SetReal(&result, double(uint32_t(result.val) & 0xFFFFFFu));
  } else if ((result.kind & KIND_MASK) == VALUE_ARRAY && result.pArray) {
    double v[3];
    for (int c = 0; c < 3; ++c) v[c] = RValue_AsReal(&result.pArray->m_pElements[c]);
    Array_CreateReals(&result, 3, v);
  }
}

// Whether the PNG was written; a file that could not be written is also reported on
// the debug console, so a script is not left believing it saved.
bool SaveRect(const char* builtinName, int id, const char* name, int x, int y, int w, int h, bool whole) {
  const SurfaceEntry* e = GR_Surface_Get(id);
  if (!e) {
    ReportRuntimeError(kNoSurface);
    return false;
  }
  const int format = GR_Surface_Get_Format(id);
  if (format != 6) {
    ReportRuntimeError("%s: surface format is %s but must be %s", builtinName, GR_Surface_Format_Name(format),
                       "surface_rgba8unorm");
    return false;
  }
  if (whole) {
    w = e->width;
    h = e->height;
  }
  DeviceTexture* t = GR_Texture_Get_Device(e->texture);
  if (!t || w <= 0 || h <= 0) return false;
  uint8_t* pixels = GR_Texture_Read_Rect(t, x, y, w, h);
  if (!pixels) return false;
  const bool written = write_png_file(name, pixels, w, h);
  MemFree(pixels);
  if (!written) Console_DebugPrintf("%s: could not write %s\n", builtinName, name ? name : "");
  return written;
}

void F_SurfaceSave(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  if (SaveRect("F_SurfaceSave", QXGetArgInt32(args, 0), QXGetArgString(args, 1), 0, 0, 0, 0, true)) {
    RValue_SetReal(&result, 0);
  }
}

void F_SurfaceSavePart(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  if (SaveRect("F_SurfaceSavePart", QXGetArgInt32(args, 0), QXGetArgString(args, 1), QXGetArgInt32(args, 2),
               QXGetArgInt32(args, 3), QXGetArgInt32(args, 4), QXGetArgInt32(args, 5), false)) {
    RValue_SetReal(&result, 0);
  }
}

void CopyRect(int dest, int x, int y, int source, int sx, int sy, int w, int h, bool whole) {
  const SurfaceEntry* d = GR_Surface_Get(dest);
  const SurfaceEntry* s = GR_Surface_Get(source);
  if (!d || !s) {
    ReportRuntimeError(kNoSurface);
    return;
  }
  if (whole) {
    sx = sy = 0;
    w = s->width;
    h = s->height;
  }
  if (!GR_Surface_Set_Target(0, dest)) return;
  g_RenderStateManager.PushStates();
  g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
  g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
  GR_Texture_CopyRect(GR_Texture_Get_Device(d->texture), x, y, GR_Texture_Get_Device(s->texture), sx, sy, w, h);
  g_RenderStateManager.PopStates(false);
  GR_Surface_Pop();
}

void F_SurfaceCopy(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  CopyRect(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), QXGetArgInt32(args, 3), 0, 0, 0, 0,
           true);
}

void F_SurfaceCopyPart(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  CopyRect(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), QXGetArgInt32(args, 3),
           QXGetArgInt32(args, 4), QXGetArgInt32(args, 5), QXGetArgInt32(args, 6), QXGetArgInt32(args, 7), false);
}

// --- textures ------------------------------------------------------------------------------------

// The texture entry a script texture value names: a texture id, or the page of a
// page-entry reference; none for a bad value.
TextureEntry* EntryOf(int64_t value) {
  if (value == -1) return nullptr;
  if (GR_Texture_IsTextureId(value)) return GR_Texture_Get(int(value), true, false, false, true);
  if (value >= 0 && value < GR_Texture_Count()) return nullptr;
  if (value < 0) return nullptr;
  return GR_Texture_Get(reinterpret_cast<const TPE*>(value)->tp, true, false, false, true);
}

void F_TextureGetWidth(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, GR_Texture_GetUVWidth(QXGetArgNumberOrPointer(args, 0)));
}

void F_TextureGetHeight(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, GR_Texture_GetUVHeight(QXGetArgNumberOrPointer(args, 0)));
}

void F_TextureGetTexelWidth(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const TextureEntry* e = EntryOf(QXGetArgNumberOrPointer(args, 0));
  RValue_SetReal(&result, e && e->textureWidth > 0 ? 1.0 / e->textureWidth : 1.0);
}

void F_TextureGetTexelHeight(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const TextureEntry* e = EntryOf(QXGetArgNumberOrPointer(args, 0));
  RValue_SetReal(&result, e && e->textureHeight > 0 ? 1.0 / e->textureHeight : 1.0);
}

void UVs(RValue* result, int64_t value) {
  double uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  if (value != -1 && value != 0 && value >= GR_Texture_Count()) {
    const TPE* tpe = reinterpret_cast<const TPE*>(value);
    const TextureEntry* e = GR_Texture_Get(tpe->tp, true, false, false, true);
    if (e && e->textureWidth > 0 && e->textureHeight > 0) {
      const float W = e->textureWidth, H = e->textureHeight;
      uv[0] = float(tpe->x) / W;
      uv[1] = float(tpe->y) / H;
      uv[2] = float(tpe->x + tpe->cropWidth) / W;
      uv[3] = float(tpe->y + tpe->cropHeight) / H;
      uv[4] = tpe->xOffset;
      uv[5] = tpe->yOffset;
      uv[6] = tpe->fullWidth ? float(tpe->w) / float(tpe->fullWidth) : 1.0f;
      uv[7] = tpe->fullHeight ? float(tpe->h) / float(tpe->fullHeight) : 1.0f;
    }
  }
  Array_CreateReals(result, 8, uv);
}

void F_TextureGetUVs(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  UVs(&result, QXGetArgNumberOrPointer(args, 0));
}

void F_TextureGlobalScale(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  const int scale = QXGetArgInt32(args, 0);
  if (scale <= 0 || (scale & (scale - 1)) != 0) {
    ReportRuntimeError("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    return;
  }
  TextureImage_SetGlobalScale(scale);
}

void F_TexturePreload(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  GR_Texture_Preload(int(QXGetArgNumberOrPointer(args, 0)));
}

void F_TextureSetPriority(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  GR_Texture_SetPriority(int(QXGetArgNumberOrPointer(args, 0)), QXGetArgInt32(args, 1));
}

void F_TextureSetStage(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  const int stage = QXGetArgInt32(args, 0);
  const int64_t value = QXGetArgNumberOrPointer(args, 1);
  GR_Vertex_Flush();
  if (value == -1 || GR_Texture_IsTextureId(value) || (value >= 0 && value < GR_Texture_Count())) {
    GR_Texture_Set_Stage(stage, value == -1 ? nullptr : GR_Texture_Get_Device(int(value)));
    return;
  }
  if (value < 0) return;
  const TextureEntry* e = GR_Texture_Get(reinterpret_cast<const TPE*>(value)->tp, false, false, false, true);
  if (e && e->texture) GR_Texture_Set_Stage(stage, e->texture);
}

void F_TilesetGetUVs(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  TPE* tpe = Background_GetTPE(QXGetArgInt32(args, 0));
  if (!tpe) {
    ReportRuntimeError("Trying to get texture from non-existing background.");
    return;
  }
  UVs(&result, int64_t(reinterpret_cast<intptr_t>(tpe)));
}

void F_TilesetGetTexture(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  TPE* tpe = Background_GetTPE(QXGetArgInt32(args, 0));
  if (!tpe) {
    ReportRuntimeError("Trying to get texture from non-existing background.");
    return;
  }
  RValue_SetPointer(&result, tpe);
}

struct Entry {
  const char* name;
  Builtin fn;
  int argc;
};

const Entry kSurfaces[] = {
    {"surface_create", F_SurfaceCreate, -1},
    {"surface_create_ext", F_SurfaceCreateExt, 3},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_resize", F_SurfaceResize, 3},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_get_format", F_SurfaceGetFormat, 1},
    {"surface_format_is_supported", F_SurfaceFormatIsSupported, 1},
    {"surface_set_target", F_SurfaceSetTarget, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
    {"surface_get_target", F_SurfaceGetTarget, 0},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
    {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
    {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6},
    {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
    {"texture_get_width", F_TextureGetWidth, 1},
    {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_get_uvs", F_TextureGetUVs, 1},
    {"texture_global_scale", F_TextureGlobalScale, 1},
    {"texture_preload", F_TexturePreload, 1},
    {"texture_set_priority", F_TextureSetPriority, 2},
    {"tileset_get_uvs", F_TilesetGetUVs, 1},
    {"tileset_get_texture", F_TilesetGetTexture, 1},
};

const Entry kShaderGroup[] = {
    {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
};
}  // namespace

Builtin Surface_FindBuiltin(const char* name) {
  for (const Entry& e : kSurfaces) {
    if (std::strcmp(e.name, name) == 0) return e.fn;
  }
  return nullptr;
}

void Surface_RegisterTilesetFunctions() {
  Function_Register("tileset_get_uvs", F_TilesetGetUVs, 1, true);
  Function_Register("tileset_get_texture", F_TilesetGetTexture, 1, true);
}

void Surface_RegisterShaderFunctions() {
  for (const Entry& e : kShaderGroup) Function_Register(e.name, e.fn, e.argc, true);
}
