// The gpu_* render-state and sampler-state built-ins, the state map and the flushes.
#include "Files/Graphics/GpuStateBuiltins.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Debug/Debugger.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Support/Support_Data_Structures.h"

uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alpha) { return (alpha << 24) | (colour & 0xFFFFFFu); }

int Colour_UnitToByte(float f) {
  f = std::fmin(f, 1.0f);
  f = std::fmax(f, 0.0f);
  return int(f * 255.0f);
}

uint32_t Colour_Merge_2(uint32_t a, uint32_t b, float t) { return Colour_Merge(a, b, t) & 0xFFFFFFu; }

namespace {
RenderStateManager& RS() { return g_RenderStateManager; }

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// A lone array argument of the wanted length (at least it, when atLeast) stands for the
// arguments; null when the call does not have that shape.
const RValue* ArrayArgs(int argc, const RValue* args, int want, bool atLeast) {
  if (argc != 1 || (args[0].kind & KIND_MASK) != VALUE_ARRAY || !args[0].pArray) return nullptr;
  const int n = args[0].pArray->m_length;
  if (atLeast ? n < want : n != want) return nullptr;
  return args[0].pArray->m_pElements;
}

// --- render-state setters ----------------------------------------------------------------------

void SetOne(RValue& result, int argc, const RValue* args, int state, bool flag, const char* error) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("%s", error);
    return;
  }
  RS().SetRenderState(state, flag ? (QXGetArgBool(args, 0) ? 1u : 0u) : uint32_t(QXGetArgInt32(args, 0)));
}

void F_GpuSetBlendEnable(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_BLENDENABLE, false, "gpu_set_blendenable() - should be passed a single parameter");
}
void F_GpuSetZTestEnable(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_ZTESTENABLE, false, "gpu_set_ztestenable() - should be passed a single parameter");
}
void F_GpuSetZWriteEnable(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_ZWRITEENABLE, true, "gpu_set_zwriteenable() - should be passed a single parameter");
}
void F_GpuSetAlphaTestEnable(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_ALPHATESTENABLE, true, "gpu_set_alphatestenable() - should be passed a single parameter");
}
void F_GpuSetAlphaTestRef(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_ALPHATESTREF, false,
         "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)");
}
void F_GpuSetZFunc(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_ZFUNC, false, "gpu_set_zfunc() - should be passed a single parameter");
}
void F_GpuSetCullMode(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  SetOne(r, argc, a, RS_CULLMODE, false, "gpu_set_cullmode() - should be passed a single parameter");
}

void SetBlend(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separate) {
  RS().SetRenderState(RS_SRCBLEND, src);
  RS().SetRenderState(RS_DESTBLEND, dest);
  RS().SetRenderState(RS_SRCBLENDALPHA, srcAlpha);
  RS().SetRenderState(RS_DESTBLENDALPHA, destAlpha);
  RS().SetRenderState(RS_SEPALPHAENABLE, separate ? 1 : 0);
}

void F_GpuSetBlendMode(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("gpu_set_blendmode() - should be passed a single parameter");
    return;
  }
  uint32_t src = 5, dest = 6;
  switch (QXGetArgInt32(args, 0)) {
    case 1: dest = 2; break;
    case 2: dest = 4; break;
    case 3: src = 1, dest = 4; break;
    default: break;
  }
  SetBlend(src, dest, src, dest, false);
}

void F_GpuSetBlendModeExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  const RValue* v = args;
  if (argc == 1) {
    v = ArrayArgs(argc, args, 2, true);
    if (!v) {
      ReportRuntimeError("gpu_set_blendmode_ext() - invalid array (must be 2 values)");
      return;
    }
  } else if (argc != 2) {
    ReportRuntimeError("gpu_set_blendmode_ext() - should be passed two parameters");
    return;
  }
  const uint32_t src = uint32_t(QXGetArgInt32(v, 0)), dest = uint32_t(QXGetArgInt32(v, 1));
  SetBlend(src, dest, src, dest, false);
}

// Four integers or one array of exactly four; null (reported) otherwise.
const RValue* FourArgs(int argc, const RValue* args, const char* countError, const char* arrayError) {
  if (argc == 1) {
    const RValue* v = ArrayArgs(argc, args, 4, false);
    if (!v) ReportRuntimeError("%s", arrayError);
    return v;
  }
  if (argc != 4) {
    ReportRuntimeError("%s", countError);
    return nullptr;
  }
  return args;
}

void F_GpuSetBlendModeExtSepAlpha(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  const RValue* v = FourArgs(argc, args, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                             "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
  if (!v) return;
  SetBlend(uint32_t(QXGetArgInt32(v, 0)), uint32_t(QXGetArgInt32(v, 1)), uint32_t(QXGetArgInt32(v, 2)),
           uint32_t(QXGetArgInt32(v, 3)), true);
}

void F_GpuSetColourWriteEnable(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  const RValue* v = FourArgs(argc, args, "gpu_set_colourwriteenable() - should be passed four parameters",
                             "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
  if (!v) return;
  uint32_t mask = 0;
  for (int i = 0; i < 4; ++i) mask |= (QXGetArgInt32(v, i) != 0 ? 1u : 0u) << i;
  RS().SetRenderState(RS_COLORWRITEENABLE, mask);
}

void F_GpuSetFog(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  const RValue* v =
      FourArgs(argc, args, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
               "gpu_set_fog() - invalid array (must be 4 values)");
  if (!v) return;
  const int enable = QXGetArgInt32(v, 0);
  RS().SetRenderState(RS_FOGENABLE, uint32_t(enable));
  if (enable == 0) return;
  RS().SetRenderState(RS_FOGCOLOR, Colour_WithAlpha(uint32_t(QXGetArgInt32(v, 1)), 255));
  RS().SetRenderState(RS_FOGSTART, FloatBits(QXGetArgFloat(v, 2)));
  RS().SetRenderState(RS_FOGEND, FloatBits(QXGetArgFloat(v, 3)));
}

// --- render-state getters ----------------------------------------------------------------------

bool NoArgs(RValue& result, int argc, double initial, const char* name) {
  RValue_SetReal(&result, initial);
  if (argc == 0) return true;
  ReportRuntimeError("%s() - shouldn't take any arguments", name);
  return false;
}

#define GPU_GET_FLAG(fn, name, state)                                            \
  void fn(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue*) {          \
    if (NoArgs(r, argc, 0, name)) RValue_SetReal(&r, RS().GetRenderState(state) != 0 ? 1 : 0); \
  }
#define GPU_GET_VALUE(fn, name, state, initial)                                  \
  void fn(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue*) {          \
    if (NoArgs(r, argc, initial, name)) RValue_SetReal(&r, RS().GetRenderState(state)); \
  }
GPU_GET_FLAG(F_GpuGetBlendEnable, "gpu_get_blendenable", RS_BLENDENABLE)
GPU_GET_FLAG(F_GpuGetZTestEnable, "gpu_get_ztestenable", RS_ZTESTENABLE)
GPU_GET_FLAG(F_GpuGetZWriteEnable, "gpu_get_zwriteenable", RS_ZWRITEENABLE)
GPU_GET_FLAG(F_GpuGetAlphaTestEnable, "gpu_get_alphatestenable", RS_ALPHATESTENABLE)
GPU_GET_VALUE(F_GpuGetAlphaTestRef, "gpu_get_alphatestref", RS_ALPHATESTREF, 0)
GPU_GET_VALUE(F_GpuGetZFunc, "gpu_get_zfunc", RS_ZFUNC, 0)
GPU_GET_VALUE(F_GpuGetCullMode, "gpu_get_cullmode", RS_CULLMODE, 0)
GPU_GET_VALUE(F_GpuGetBlendModeSrc, "gpu_get_blendmode_src", RS_SRCBLEND, 0)
GPU_GET_VALUE(F_GpuGetBlendModeDest, "gpu_get_blendmode_dest", RS_DESTBLEND, 0)
GPU_GET_VALUE(F_GpuGetBlendModeSrcAlpha, "gpu_get_blendmode_srcalpha", RS_SRCBLENDALPHA, 0)
GPU_GET_VALUE(F_GpuGetBlendModeDestAlpha, "gpu_get_blendmode_destalpha", RS_DESTBLENDALPHA, 0)
#undef GPU_GET_FLAG
#undef GPU_GET_VALUE

void F_GpuGetBlendMode(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  if (!NoArgs(result, argc, -1, "gpu_get_blendmode")) return;
  const uint32_t s = RS().GetRenderState(RS_SRCBLEND), d = RS().GetRenderState(RS_DESTBLEND);
  if (s != RS().GetRenderState(RS_SRCBLENDALPHA) || d != RS().GetRenderState(RS_DESTBLENDALPHA)) return;
  int mode = -1;
  if (s == 1 && d == 4) mode = 3;
  if (s == 5 && d == 2) mode = 1;
  if (s == 5 && d == 4) mode = 2;
  if (s == 5 && d == 6) mode = 0;
  RValue_SetReal(&result, mode);
}

void StatesArray(RValue& result, std::initializer_list<int> states) {
  double values[4];
  int n = 0;
  for (int s : states) values[n++] = RS().GetRenderState(s);
  Array_CreateReals(&result, n, values);
}
void F_GpuGetBlendModeExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  if (NoArgs(result, argc, 0, "gpu_get_blendmode_ext")) StatesArray(result, {RS_SRCBLEND, RS_DESTBLEND});
}
void F_GpuGetBlendModeExtSepAlpha(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  if (NoArgs(result, argc, 0, "gpu_get_blendmode_ext_sepalpha"))
    StatesArray(result, {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA});
}
void F_GpuGetColourWriteEnable(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  if (!NoArgs(result, argc, 0, "gpu_get_colorwriteenable_r")) return;
  const uint32_t mask = RS().GetRenderState(RS_COLORWRITEENABLE);
  const double values[4] = {double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1),
                            double((mask >> 3) & 1)};
  Array_CreateReals(&result, 4, values);
}
void F_GpuGetFog(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const double values[4] = {RS().GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0,
                            double(RS().GetRenderState(RS_FOGCOLOR)),
                            double(BitsFloat(RS().GetRenderState(RS_FOGSTART))),
                            double(BitsFloat(RS().GetRenderState(RS_FOGEND)))};
  Array_CreateReals(&result, 4, values);
}

// --- sampler states ----------------------------------------------------------------------------

enum class Kind { Flag, Int, Float };

// The value of a sampler setter as stored; the flag forms store 1/0 (filter) or the
// address mode (repeat: wrap 0 when true).
void SetSampler(int stage, int state, uint32_t value) {
  if (state == SS_MAGFILTER) {
    RS().SetSamplerState(stage, SS_MAGFILTER, value);
    RS().SetSamplerState(stage, SS_MINFILTER, value);
  } else if (state == SS_ADDRESSU) {
    RS().SetSamplerState(stage, SS_ADDRESSU, value);
    RS().SetSamplerState(stage, SS_ADDRESSV, value);
  } else {
    RS().SetSamplerState(stage, state, value);
  }
}

struct SamplerSetter {
  int state;
  Kind kind;
  const char* plainError;
  const char* extError;
};

// The value read from argument i, or false when it is refused (anisotropy outside 1..16).
bool SamplerValue(const SamplerSetter& s, const RValue* args, int i, uint32_t* out) {
  switch (s.kind) {
    case Kind::Flag: {
      const bool on = QXGetArgBool(args, i);
      *out = s.state == SS_ADDRESSU ? (on ? 0u : 1u) : (on ? 1u : 0u);
      return true;
    }
    case Kind::Float: *out = FloatBits(QXGetArgFloat(args, i)); return true;
    case Kind::Int: {
      const int v = QXGetArgInt32(args, i);
      if (s.state == SS_MAXANISO && (v < 1 || v > 16)) {
        g_pReleaseConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16");
        return false;
      }
      *out = uint32_t(v);
      return true;
    }
  }
  return false;
}

void RunSamplerSet(const SamplerSetter& s, bool ext, RValue& result, int argc, const RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != (ext ? 2 : 1)) {
    ReportRuntimeError("%s", ext ? s.extError : s.plainError);
    return;
  }
  uint32_t value;
  if (!SamplerValue(s, args, ext ? 1 : 0, &value)) return;
  if (!ext) {
    for (int stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) SetSampler(stage, s.state, value);
    return;
  }
  const uint32_t stage = uint32_t(QXGetArgInt32(args, 0));
  if (stage < uint32_t(SAMPLER_STAGE_COUNT)) SetSampler(int(stage), s.state, value);
}

const SamplerSetter kTexFilter{SS_MAGFILTER, Kind::Flag, "gpu_set_texfilter() - should be passed a single parameter",
                               "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"};
const SamplerSetter kTexRepeat{SS_ADDRESSU, Kind::Flag, "gpu_set_texrepeat() - should be passed a single parameter",
                               "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"};
const SamplerSetter kMipFilter{SS_MIPFILTER, Kind::Int, "gpu_set_texmipfilter() - should be passed a single parameter",
                               "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"};
const SamplerSetter kMipBias{SS_MIPBIAS, Kind::Float, "gpu_set_texmipbias() - should be passed a single parameter",
                             "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"};
const SamplerSetter kMinMip{SS_MINMIP, Kind::Float, "gpu_set_texminmip() - should be passed a single parameter",
                            "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"};
const SamplerSetter kMaxMip{SS_MAXMIP, Kind::Float, "gpu_set_texmaxmip() - should be passed a single parameter",
                            "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"};
const SamplerSetter kMaxAniso{SS_MAXANISO, Kind::Int, "gpu_set_texmaxaniso() - should be passed a single parameter",
                              "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"};
const SamplerSetter kMipEnable{
    SS_MIPENABLE, Kind::Int, "gpu_set_texmipenable() - should be passed a single parameter",
    "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"};

#define SAMPLER_SET(fn, setter)                                                                                  \
  void fn(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) { RunSamplerSet(setter, false, r, argc, a); } \
  void fn##Ext(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) { RunSamplerSet(setter, true, r, argc, a); }
SAMPLER_SET(F_GpuSetTexFilter, kTexFilter)
SAMPLER_SET(F_GpuSetTexRepeat, kTexRepeat)
SAMPLER_SET(F_GpuSetTexMipFilter, kMipFilter)
SAMPLER_SET(F_GpuSetTexMipBias, kMipBias)
SAMPLER_SET(F_GpuSetTexMinMip, kMinMip)
SAMPLER_SET(F_GpuSetTexMaxMip, kMaxMip)
SAMPLER_SET(F_GpuSetTexMaxAniso, kMaxAniso)
SAMPLER_SET(F_GpuSetTexMipEnable, kMipEnable)
#undef SAMPLER_SET

struct SamplerGetter {
  int state;
  Kind kind;  // Flag: filter (state == 1) or repeat (address == 0)
  double fallback;
  const char* plainError;
  const char* extError;
};

void RunSamplerGet(const SamplerGetter& g, bool ext, RValue& result, int argc, const RValue* args) {
  RValue_SetReal(&result, g.fallback);
  if (argc != (ext ? 1 : 0)) {
    ReportRuntimeError("%s", ext ? g.extError : g.plainError);
    return;
  }
  const uint32_t stage = ext ? uint32_t(QXGetArgInt32(args, 0)) : 0u;
  if (stage >= uint32_t(SAMPLER_STAGE_COUNT)) return;
  const uint32_t v = RS().GetSamplerState(int(stage), g.state);
  switch (g.kind) {
    case Kind::Flag:
      RValue_SetReal(&result, g.state == SS_ADDRESSU ? (v == 0 ? 1 : 0) : (v == 1 ? 1 : 0));
      break;
    case Kind::Float: RValue_SetReal(&result, BitsFloat(v)); break;
    case Kind::Int: RValue_SetReal(&result, v); break;
  }
}

const SamplerGetter kGetTexFilter{SS_MAGFILTER, Kind::Flag, 0, "gpu_get_texfilter() - shouldn't take any arguments",
                                  "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"};
const SamplerGetter kGetTexRepeat{SS_ADDRESSU, Kind::Flag, 0, "gpu_get_texrepeat() - shouldn't take any arguments",
                                  "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"};
const SamplerGetter kGetMipFilter{
    SS_MIPFILTER, Kind::Int, -1, "gpu_get_texmipfilter() - shouldn't take any arguments",
    "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"};
const SamplerGetter kGetMipBias{SS_MIPBIAS, Kind::Float, -1, "gpu_get_texmipbias() - shouldn't take any parameters",
                                "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"};
const SamplerGetter kGetMinMip{SS_MINMIP, Kind::Float, -1, "gpu_get_texminmip() - shouldn't take any parameters",
                               "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"};
const SamplerGetter kGetMaxMip{SS_MAXMIP, Kind::Float, -1, "gpu_get_texmaxmip() - shouldn't take any parameters",
                               "gpu_get_texmaxmip_ext() - should take stage index"};
const SamplerGetter kGetMaxAniso{SS_MAXANISO, Kind::Int, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters",
                                 "gpu_get_texmaxaniso_ext() - should take stage index"};
const SamplerGetter kGetMipEnable{SS_MIPENABLE, Kind::Int, -1,
                                  "gpu_get_texmipenable() - shouldn't take any parameters",
                                  "gpu_get_texmipenable_ext() - should take stage index"};

#define SAMPLER_GET(fn, getter)                                                                                  \
  void fn(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) { RunSamplerGet(getter, false, r, argc, a); } \
  void fn##Ext(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) { RunSamplerGet(getter, true, r, argc, a); }
SAMPLER_GET(F_GpuGetTexFilter, kGetTexFilter)
SAMPLER_GET(F_GpuGetTexRepeat, kGetTexRepeat)
SAMPLER_GET(F_GpuGetTexMipFilter, kGetMipFilter)
SAMPLER_GET(F_GpuGetTexMipBias, kGetMipBias)
SAMPLER_GET(F_GpuGetTexMinMip, kGetMinMip)
SAMPLER_GET(F_GpuGetTexMaxMip, kGetMaxMip)
SAMPLER_GET(F_GpuGetTexMaxAniso, kGetMaxAniso)
SAMPLER_GET(F_GpuGetTexMipEnable, kGetMipEnable)
#undef SAMPLER_GET

// --- stack, map and flushes --------------------------------------------------------------------

void F_GpuPushState(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { RS().PushStates(); }
void F_GpuPopState(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { RS().PopStates(false); }

struct MapKey {
  const char* key;
  int state;
  bool isFloat;
};
const MapKey kRenderKeys[] = {
    {"blendenable", RS_BLENDENABLE, false},      {"ztestenable", RS_ZTESTENABLE, false},
    {"zfunc", RS_ZFUNC, false},                  {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},          {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},             {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},            {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},          {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPALPHAENABLE, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false}, {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHATESTREF, false},    {"alphatestfunc", RS_ALPHATESTFUNC, false},
};
const MapKey kSamplerKeys[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false},
    {"addressu", SS_ADDRESSU, false},   {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

double StateNumber(uint32_t v, bool isFloat) { return isFloat ? double(BitsFloat(v)) : double(v); }
uint32_t StateFromValue(const RValue* v, bool isFloat) {
  return isFloat ? FloatBits(QXGetArgFloat(v, 0)) : uint32_t(QXGetArgInt32(v, 0));
}

void F_GpuGetState(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  RValue_SetReal(&result, -1);
  if (argc != 0) {
    ReportRuntimeError("gpu_get_state() - shouldn't take any arguments");
    return;
  }
  DsMutexScope lock;
  const int handle = DsMap_Create();
  CDS_Map* map = DsMap_Get(handle);
  if (!map) return;
  for (const MapKey& k : kRenderKeys) map->AddByName(k.key, StateNumber(RS().GetRenderState(k.state), k.isFloat), nullptr);
  char key[32];
  for (const MapKey& k : kSamplerKeys) {
    for (int stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) {
      std::snprintf(key, sizeof key, "%s%d", k.key, stage);
      map->AddByName(key, StateNumber(RS().GetSamplerState(stage, k.state), k.isFloat), nullptr);
    }
  }
  RValue_SetReal(&result, handle);
}

void F_GpuSetState(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("gpu_set_state() - wrong number of arguments - should take ds_map");
    return;
  }
  DsMutexScope lock;
  CDS_Map* map = DsMap_Get(QXGetArgInt32(args, 0));
  if (!map) {
    ReportRuntimeError("gpu_set_state() - ds_map index is invalid");
    return;
  }
  for (CHashNode* node = map->FindFirst(); node; node = map->FindNext(node)) {
    if ((node->key.kind & KIND_MASK) != VALUE_STRING || !node->key.pRefString) continue;
    const char* name = node->key.pRefString->Text();
    bool done = false;
    for (const MapKey& k : kRenderKeys) {
      if (std::strcmp(name, k.key) != 0) continue;
      RS().SetRenderState(k.state, StateFromValue(&node->value, k.isFloat));
      done = true;
      break;
    }
    if (done) continue;
    for (const MapKey& k : kSamplerKeys) {
      const size_t n = std::strlen(k.key);
      if (std::strncmp(name, k.key, n) != 0) continue;
      const int stage = std::atoi(name + n);
      RS().SetSamplerState(stage, k.state, StateFromValue(&node->value, k.isFloat));
      break;
    }
  }
}

void F_DrawFlush(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, 0);
  GR_Vertex_Flush();
}

void F_DrawTextureFlush(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, 0);
  GR_Vertex_Flush();
  GR_Texture_FlushAll(false);
  if (g_GameFile.modernRuntime && !g_GameFile.debuggerDisabled) Debug_AddMessage("Flushed all textures", 4);
}

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};

const Entry kFlushes[] = {{"draw_texture_flush", F_DrawTextureFlush, 0}, {"draw_flush", F_DrawFlush, 0}};

const Entry kGpu[] = {
    {"gpu_set_blendenable", F_GpuSetBlendEnable, 1},
    {"gpu_set_ztestenable", F_GpuSetZTestEnable, 1},
    {"gpu_set_zfunc", F_GpuSetZFunc, 1},
    {"gpu_set_zwriteenable", F_GpuSetZWriteEnable, 1},
    {"gpu_set_fog", F_GpuSetFog, -1},
    {"gpu_set_cullmode", F_GpuSetCullMode, 1},
    {"gpu_set_blendmode", F_GpuSetBlendMode, 1},
    {"gpu_set_blendmode_ext", F_GpuSetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_GpuSetBlendModeExtSepAlpha, -1},
    {"gpu_set_colorwriteenable", F_GpuSetColourWriteEnable, -1},
    {"gpu_set_colourwriteenable", F_GpuSetColourWriteEnable, -1},
    {"gpu_set_alphatestenable", F_GpuSetAlphaTestEnable, 1},
    {"gpu_set_alphatestref", F_GpuSetAlphaTestRef, 1},
    {"gpu_set_texfilter", F_GpuSetTexFilter, 1},
    {"gpu_set_texfilter_ext", F_GpuSetTexFilterExt, 2},
    {"gpu_set_texrepeat", F_GpuSetTexRepeat, 1},
    {"gpu_set_texrepeat_ext", F_GpuSetTexRepeatExt, 2},
    {"gpu_set_tex_filter", F_GpuSetTexFilter, 1},
    {"gpu_set_tex_filter_ext", F_GpuSetTexFilterExt, 2},
    {"gpu_set_tex_repeat", F_GpuSetTexRepeat, 1},
    {"gpu_set_tex_repeat_ext", F_GpuSetTexRepeatExt, 2},
    {"gpu_set_tex_mip_filter", F_GpuSetTexMipFilter, 1},
    {"gpu_set_tex_mip_filter_ext", F_GpuSetTexMipFilterExt, 2},
    {"gpu_set_tex_mip_bias", F_GpuSetTexMipBias, 1},
    {"gpu_set_tex_mip_bias_ext", F_GpuSetTexMipBiasExt, 2},
    {"gpu_set_tex_min_mip", F_GpuSetTexMinMip, 1},
    {"gpu_set_tex_min_mip_ext", F_GpuSetTexMinMipExt, 2},
    {"gpu_set_tex_max_mip", F_GpuSetTexMaxMip, 1},
    {"gpu_set_tex_max_mip_ext", F_GpuSetTexMaxMipExt, 2},
    {"gpu_set_tex_max_aniso", F_GpuSetTexMaxAniso, 1},
    {"gpu_set_tex_max_aniso_ext", F_GpuSetTexMaxAnisoExt, 2},
    {"gpu_set_tex_mip_enable", F_GpuSetTexMipEnable, 1},
    {"gpu_set_tex_mip_enable_ext", F_GpuSetTexMipEnableExt, 2},
    {"gpu_get_blendenable", F_GpuGetBlendEnable, 0},
    {"gpu_get_ztestenable", F_GpuGetZTestEnable, 0},
    {"gpu_get_zfunc", F_GpuGetZFunc, 0},
    {"gpu_get_zwriteenable", F_GpuGetZWriteEnable, 0},
    {"gpu_get_fog", F_GpuGetFog, 0},
    {"gpu_get_cullmode", F_GpuGetCullMode, 0},
    {"gpu_get_blendmode", F_GpuGetBlendMode, 0},
    {"gpu_get_blendmode_ext", F_GpuGetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GpuGetBlendModeExtSepAlpha, 0},
    {"gpu_get_blendmode_src", F_GpuGetBlendModeSrc, 0},
    {"gpu_get_blendmode_dest", F_GpuGetBlendModeDest, 0},
    {"gpu_get_blendmode_srcalpha", F_GpuGetBlendModeSrcAlpha, 0},
    {"gpu_get_blendmode_destalpha", F_GpuGetBlendModeDestAlpha, 0},
    {"gpu_get_colorwriteenable", F_GpuGetColourWriteEnable, 0},
    {"gpu_get_colourwriteenable", F_GpuGetColourWriteEnable, 0},
    {"gpu_get_alphatestenable", F_GpuGetAlphaTestEnable, 0},
    {"gpu_get_alphatestref", F_GpuGetAlphaTestRef, 0},
    {"gpu_get_texfilter", F_GpuGetTexFilter, 0},
    {"gpu_get_texfilter_ext", F_GpuGetTexFilterExt, 1},
    {"gpu_get_texrepeat", F_GpuGetTexRepeat, 0},
    {"gpu_get_texrepeat_ext", F_GpuGetTexRepeatExt, 1},
    {"gpu_get_tex_filter", F_GpuGetTexFilter, 0},
    {"gpu_get_tex_filter_ext", F_GpuGetTexFilterExt, 1},
    {"gpu_get_tex_repeat", F_GpuGetTexRepeat, 0},
    {"gpu_get_tex_repeat_ext", F_GpuGetTexRepeatExt, 1},
    {"gpu_get_tex_mip_filter", F_GpuGetTexMipFilter, 0},
    {"gpu_get_tex_mip_filter_ext", F_GpuGetTexMipFilterExt, 1},
    {"gpu_get_tex_mip_bias", F_GpuGetTexMipBias, 0},
    {"gpu_get_tex_mip_bias_ext", F_GpuGetTexMipBiasExt, 1},
    {"gpu_get_tex_min_mip", F_GpuGetTexMinMip, 0},
    {"gpu_get_tex_min_mip_ext", F_GpuGetTexMinMipExt, 1},
    {"gpu_get_tex_max_mip", F_GpuGetTexMaxMip, 0},
    {"gpu_get_tex_max_mip_ext", F_GpuGetTexMaxMipExt, 1},
    // Stored counts one above what the calls take, as method values have always reported.
    {"gpu_get_tex_max_aniso", F_GpuGetTexMaxAniso, 1},
    {"gpu_get_tex_max_aniso_ext", F_GpuGetTexMaxAnisoExt, 2},
    {"gpu_get_tex_mip_enable", F_GpuGetTexMipEnable, 0},
    {"gpu_get_tex_mip_enable_ext", F_GpuGetTexMipEnableExt, 1},
    {"gpu_push_state", F_GpuPushState, 0},
    {"gpu_pop_state", F_GpuPopState, 0},
    {"gpu_get_state", F_GpuGetState, 0},
    {"gpu_set_state", F_GpuSetState, 1},
};
}  // namespace

void GpuState_RegisterFlushes() {
  for (const Entry& e : kFlushes) Function_Register(e.name, e.fn, e.argc, true);
}

void GpuState_RegisterFunctions() {
  for (const Entry& e : kGpu) Function_Register(e.name, e.fn, e.argc, true);
}
