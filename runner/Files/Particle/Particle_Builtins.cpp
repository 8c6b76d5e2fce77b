// The particle built-ins: types, systems, particles and emitters.
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Layer.h"
#include "Files/Run/GameFile.h"

namespace {
typedef void (*Builtin)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);
#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args)

int I(RValue* a, int i) { return QXGetArgInt32(a, i); }
uint32_t C(RValue* a, int i) { return uint32_t(QXGetArgInt32(a, i)); }
float F(RValue* a, int i) { return QXGetArgFloat(a, i); }
bool B(RValue* a, int i) { return QXGetArgBool(a, i); }

// Built-ins with no result.
#define CALL(name, body)      \
  BUILTIN(name) {             \
    (void)result, (void)argc; \
    body;                     \
  }
// Built-ins whose result is the value of an expression.
#define ANSWER(name, expr)                   \
  BUILTIN(name) {                            \
    (void)argc, (void)args;                  \
    RValue_SetReal(&result, (double)(expr)); \
  }

ANSWER(F_TypeCreate, ParticleType_Create())
CALL(F_TypeDestroy, ParticleType_Destroy(I(args, 0)))
ANSWER(F_TypeExists, ParticleType_Exists(I(args, 0)) ? 1 : 0)
CALL(F_TypeClear, ParticleType_Clear(I(args, 0)))
CALL(F_TypeShape, ParticleType_SetShape(I(args, 0), I(args, 1)))
CALL(F_TypeSprite, ParticleType_SetSprite(I(args, 0), I(args, 1), B(args, 2), B(args, 3), B(args, 4)))
CALL(F_TypeSize, ParticleType_SetSize(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)))
CALL(F_TypeScale, ParticleType_SetScale(I(args, 0), F(args, 1), F(args, 2)))
CALL(F_TypeLife, ParticleType_SetLife(I(args, 0), I(args, 1), I(args, 2)))
CALL(F_TypeStep, ParticleType_SetStep(I(args, 0), I(args, 1), I(args, 2)))
CALL(F_TypeDeath, ParticleType_SetDeath(I(args, 0), I(args, 1), I(args, 2)))
CALL(F_TypeSpeed, ParticleType_SetSpeed(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)))
CALL(F_TypeDirection, ParticleType_SetDirection(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)))
CALL(F_TypeOrientation,
     ParticleType_SetOrientation(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5)))
CALL(F_TypeGravity, ParticleType_SetGravity(I(args, 0), F(args, 1), F(args, 2)))
CALL(F_TypeColourMix, ParticleType_SetColourMix(I(args, 0), C(args, 1), C(args, 2)))
CALL(F_TypeColourRGB,
     ParticleType_SetColourRGB(I(args, 0), C(args, 1), C(args, 2), C(args, 3), C(args, 4), C(args, 5), C(args, 6)))
CALL(F_TypeColourHSV,
     ParticleType_SetColourHSV(I(args, 0), C(args, 1), C(args, 2), C(args, 3), C(args, 4), C(args, 5), C(args, 6)))
CALL(F_TypeColour1, ParticleType_SetColour1(I(args, 0), C(args, 1)))
CALL(F_TypeColour2, ParticleType_SetColour2(I(args, 0), C(args, 1), C(args, 2)))
CALL(F_TypeColour3, ParticleType_SetColour3(I(args, 0), C(args, 1), C(args, 2), C(args, 3)))
CALL(F_TypeAlpha1, ParticleType_SetAlpha1(I(args, 0), F(args, 1)))
CALL(F_TypeAlpha2, ParticleType_SetAlpha2(I(args, 0), F(args, 1), F(args, 2)))
CALL(F_TypeAlpha3, ParticleType_SetAlpha3(I(args, 0), F(args, 1), F(args, 2), F(args, 3)))
CALL(F_TypeBlend, ParticleType_SetBlend(I(args, 0), B(args, 1)))

BUILTIN(F_SystemCreate) {
  if (argc < 1) {
    RValue_SetReal(&result, ParticleSystem_Create(-1, true));
    return;
  }
  const int asset = I(args, 0);
  RValue_SetReal(&result, asset < 0 || asset >= ParticleSystemAsset_Count()
                              ? -1
                              : ParticleSystem_CreateFromAsset(asset, -1, true, nullptr));
}
CALL(F_SystemDestroy, ParticleSystem_Destroy(I(args, 0)))
ANSWER(F_SystemExists, ParticleSystem_Exists(I(args, 0)) ? 1 : 0)
CALL(F_SystemClear, ParticleSystem_Clear(I(args, 0), true))
CALL(F_SystemDrawOrder, ParticleSystem_SetDrawOrder(I(args, 0), B(args, 1)))
CALL(F_SystemDepth, ParticleSystem_SetDepth(I(args, 0), F(args, 1)))
CALL(F_SystemPosition, ParticleSystem_SetPosition(I(args, 0), F(args, 1), F(args, 2)))
CALL(F_SystemAutoUpdate, ParticleSystem_SetAutomaticUpdate(I(args, 0), B(args, 1)))
CALL(F_SystemAutoDraw, ParticleSystem_SetAutomaticDraw(I(args, 0), B(args, 1)))
CALL(F_SystemUpdate, ParticleSystem_Update(I(args, 0)))
CALL(F_SystemDrawIt, ParticleSystem_Draw(I(args, 0), 0xFFFFFF, 1.0f))

CALL(F_ParticlesCreate, ParticleSystem_CreateParticles(I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4)))
CALL(F_ParticlesCreateColour,
     ParticleSystem_CreateParticlesColour(I(args, 0), F(args, 1), F(args, 2), I(args, 3), C(args, 4), I(args, 5)))
CALL(F_ParticlesClear, ParticleSystem_ClearParticles(I(args, 0)))
ANSWER(F_ParticlesCount, ParticleSystem_CountParticles(I(args, 0)))

ANSWER(F_EmitterCreate, ParticleEmitter_Create(I(args, 0)))
CALL(F_EmitterDestroy, ParticleEmitter_Destroy(I(args, 0), I(args, 1)))
CALL(F_EmitterDestroyAll, ParticleEmitter_DestroyAll(I(args, 0)))
ANSWER(F_EmitterExists, ParticleEmitter_Exists(I(args, 0), I(args, 1)) ? 1 : 0)
CALL(F_EmitterClear, ParticleEmitter_Clear(I(args, 0), I(args, 1)))
CALL(F_EmitterRegion, ParticleEmitter_Region(I(args, 0), I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                             I(args, 6), I(args, 7)))
CALL(F_EmitterBurst, ParticleEmitter_Burst(I(args, 0), I(args, 1), I(args, 2), I(args, 3)))
CALL(F_EmitterStream, ParticleEmitter_Stream(I(args, 0), I(args, 1), I(args, 2), I(args, 3)))

CALL(F_EffectBelow, Effect_Create(true, I(args, 0), F(args, 1), F(args, 2), I(args, 3), C(args, 4)))
CALL(F_EffectAbove, Effect_Create(false, I(args, 0), F(args, 1), F(args, 2), I(args, 3), C(args, 4)))
CALL(F_EffectClear, (void)args; Effect_Clear())

// --- layers ----------------------------------------------------------------------------

// A layer argument in the target room: a string names a layer (ignoring case), anything
// else is an id.
CLayer* LayerArg(RValue* args, int i) {
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return nullptr;
  if (RValue_Kind(args[i]) == VALUE_STRING) return GetLayerFromName(room, QXGetArgString(args, i));
  return GetLayerFromID(room, QXGetArgInt32(args, i));
}

BUILTIN(F_SystemCreateLayer) {
  RValue_SetReal(&result, -1);
  if (argc < 1) return;
  CLayer* layer = LayerArg(args, 0);
  if (!layer) return;
  const bool persistent = argc >= 2 && B(args, 1);
  if (argc < 3) {
    RValue_SetReal(&result, ParticleSystem_Create(layer->id, persistent));
    return;
  }
  const int asset = I(args, 2);
  if (asset < 0 || asset >= ParticleSystemAsset_Count()) return;
  RValue_SetReal(&result, ParticleSystem_CreateFromAsset(asset, layer->id, persistent, nullptr));
}
ANSWER(F_SystemGetLayer, ParticleSystem_GetLayer(I(args, 0)))
BUILTIN(F_SystemLayer) {
  (void)argc;
  RValue_SetReal(&result, -1);
  if (CLayer* layer = LayerArg(args, 1)) ParticleSystem_SetLayer(I(args, 0), layer->id);
}

// --- particle_get_info -----------------------------------------------------------------

void SetText(QXObjectBase* obj, const char* name, const char* text) {
  RValue* slot = obj->GetMemberForWrite(name);
  RValue_FreeIfCounted(slot);
  RValue_InitString(slot, text);
}

// A new plain struct in the slot (the slot keeps it reachable while it is filled).
QXObjectBase* NewStructIn(RValue* slot) {
  RValue_FreeIfCounted(slot);
  Object_NewPlain(slot);
  return slot->pObj;
}

void DescribeType(QXObjectBase* o, int32_t index) {
  // A destroyed type reads as a cleared one rather than from freed memory.
  static const ParticleType kCleared;
  const ParticleType& t = ParticleType_Exists(index) ? *g_Particles.types[index] : kCleared;
  o->SetMemberReal("ind", index, 0);
  o->SetMemberReal("sprite", t.sprite, 0);
  o->SetMemberReal("frame", t.frame, 0);
  o->SetMemberBool("animate", t.animate, 0);
  o->SetMemberBool("stretch", t.stretch, 0);
  o->SetMemberBool("random", t.random, 0);
  o->SetMemberReal("shape", t.shape, 0);
  const struct {
    const char* name;
    double value;
  } reals[] = {{"size_min", t.size_min},   {"size_max", t.size_max},     {"size_incr", t.size_incr},
               {"size_wiggle", t.size_wiggle}, {"xscale", t.xscale},     {"yscale", t.yscale},
               {"life_min", (double)t.life_min}, {"life_max", (double)t.life_max},
               {"death_type", (double)t.death_type}, {"death_number", (double)t.death_number},
               {"step_type", (double)t.step_type}, {"step_number", (double)t.step_number},
               {"speed_min", t.speed_min}, {"speed_max", t.speed_max},   {"speed_incr", t.speed_incr},
               {"speed_wiggle", t.speed_wiggle}, {"dir_min", t.dir_min}, {"dir_max", t.dir_max},
               {"dir_incr", t.dir_incr},   {"dir_wiggle", t.dir_wiggle}, {"grav_amount", t.grav_amount},
               {"grav_dir", t.grav_dir},   {"ang_min", t.ang_min},       {"ang_max", t.ang_max},
               {"ang_incr", t.ang_incr},   {"ang_wiggle", t.ang_wiggle}};
  for (const auto& r : reals) o->SetMemberReal(r.name, r.value, 0);
  o->SetMemberBool("ang_relative", t.ang_relative, 0);
  o->SetMemberReal("color1", t.colour[0], 0);
  o->SetMemberReal("color2", t.colour[1], 0);
  o->SetMemberReal("color3", t.colour[2], 0);
  o->SetMemberReal("alpha1", t.alpha1, 0);
  o->SetMemberReal("alpha2", t.alpha2, 0);
  o->SetMemberReal("alpha3", t.alpha3, 0);
  o->SetMemberBool("additive", t.additive, 0);
}

BUILTIN(F_ParticleGetInfo) {
  (void)argc;
  const int asset = I(args, 0);
  if (asset < 0 || asset >= ParticleSystemAsset_Count()) return;
  const ParticleSystemAsset& a = *g_Particles.systemAssets[asset];
  QXObjectBase* info = NewStructIn(&result);
  SetText(info, "name", a.name.c_str());
  info->SetMemberReal("xorigin", a.xorigin, 0);
  info->SetMemberReal("yorigin", a.yorigin, 0);
  info->SetMemberBool("oldtonew", a.newestFirst == 0, 0);
  RValue* list = info->GetMemberForWrite("emitters");
  if (a.emitters.empty()) {
    RValue_SetReal(list, 0);
    return;
  }
  std::vector<double> zeros(a.emitters.size(), 0.0);
  Array_CreateReals(list, (int32_t)zeros.size(), zeros.data());
  for (size_t k = 0; k < a.emitters.size(); ++k) {
    const int32_t from = a.emitters[k];
    // An index naming no emitter asset stays 0.
    if (from < 0 || from >= (int32_t)g_Particles.emitterAssets.size()) continue;
    const ParticleEmitter& e = *g_Particles.emitterAssets[from];
    QXObjectBase* o = NewStructIn(RefArray_Element(list->pArray, (int)k));
    SetText(o, "name", e.name.c_str());
    o->SetMemberReal("mode", e.mode, 0);
    o->SetMemberReal("number", e.number, 0);
    o->SetMemberReal("xmin", e.xmin, 0);
    o->SetMemberReal("xmax", e.xmax, 0);
    o->SetMemberReal("ymin", e.ymin, 0);
    o->SetMemberReal("ymax", e.ymax, 0);
    o->SetMemberReal("distribution", e.distribution, 0);
    o->SetMemberReal("shape", e.regionShape, 0);
    DescribeType(NewStructIn(o->GetMemberForWrite("parttype")), e.particleType);
  }
}

struct Entry {
  const char* name;
  Builtin fn;
  int argc;
  bool layered = false;  // only when rooms use layers
};
// Registration order is part of the function table's numbering.
const Entry kParticles[] = {
    {"part_type_create", F_TypeCreate, 0},
    {"part_type_destroy", F_TypeDestroy, 1},
    {"part_type_exists", F_TypeExists, 1},
    {"part_type_clear", F_TypeClear, 1},
    {"part_type_shape", F_TypeShape, 2},
    {"part_type_sprite", F_TypeSprite, 5},
    {"part_type_size", F_TypeSize, 5},
    {"part_type_scale", F_TypeScale, 3},
    {"part_type_life", F_TypeLife, 3},
    {"part_type_step", F_TypeStep, 3},
    {"part_type_death", F_TypeDeath, 3},
    {"part_type_speed", F_TypeSpeed, 5},
    {"part_type_direction", F_TypeDirection, 5},
    {"part_type_orientation", F_TypeOrientation, 6},
    {"part_type_gravity", F_TypeGravity, 3},
    {"part_type_color_mix", F_TypeColourMix, 3},
    {"part_type_color_rgb", F_TypeColourRGB, 7},
    {"part_type_color_hsv", F_TypeColourHSV, 7},
    {"part_type_color1", F_TypeColour1, 2},
    {"part_type_color2", F_TypeColour2, 3},
    {"part_type_color3", F_TypeColour3, 4},
    {"part_type_colour_mix", F_TypeColourMix, 3},
    {"part_type_colour_rgb", F_TypeColourRGB, 7},
    {"part_type_colour_hsv", F_TypeColourHSV, 7},
    {"part_type_colour1", F_TypeColour1, 2},
    {"part_type_colour2", F_TypeColour2, 3},
    {"part_type_colour3", F_TypeColour3, 4},
    {"part_type_alpha1", F_TypeAlpha1, 2},
    {"part_type_alpha2", F_TypeAlpha2, 3},
    {"part_type_alpha3", F_TypeAlpha3, 4},
    {"part_type_blend", F_TypeBlend, 2},
    {"particle_get_info", F_ParticleGetInfo, 1},
    {"part_system_create", F_SystemCreate, -1},
    {"part_system_destroy", F_SystemDestroy, 1},
    {"part_system_exists", F_SystemExists, 1},
    {"part_system_clear", F_SystemClear, 1},
    {"part_system_draw_order", F_SystemDrawOrder, 2},
    {"part_system_depth", F_SystemDepth, 2},
    {"part_system_position", F_SystemPosition, 3},
    {"part_system_automatic_update", F_SystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_SystemAutoDraw, 2},
    {"part_system_update", F_SystemUpdate, 1},
    {"part_system_drawit", F_SystemDrawIt, 1},
    {"part_system_create_layer", F_SystemCreateLayer, -1, true},
    {"part_system_get_layer", F_SystemGetLayer, 1, true},
    {"part_system_layer", F_SystemLayer, 2, true},
    {"part_particles_create", F_ParticlesCreate, 5},
    {"part_particles_create_color", F_ParticlesCreateColour, 6},
    {"part_particles_create_colour", F_ParticlesCreateColour, 6},
    {"part_particles_clear", F_ParticlesClear, 1},
    {"part_particles_count", F_ParticlesCount, 1},
    {"part_emitter_create", F_EmitterCreate, 1},
    {"part_emitter_destroy", F_EmitterDestroy, 2},
    {"part_emitter_destroy_all", F_EmitterDestroyAll, 1},
    {"part_emitter_exists", F_EmitterExists, 2},
    {"part_emitter_clear", F_EmitterClear, 2},
    {"part_emitter_region", F_EmitterRegion, 8},
    {"part_emitter_burst", F_EmitterBurst, 4},
    {"part_emitter_stream", F_EmitterStream, 4},
    {"effect_create_below", F_EffectBelow, 5},
    {"effect_create_above", F_EffectAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};
}  // namespace

void Particle_RegisterFunctions() {
  for (const Entry& e : kParticles) {
    if (e.fn && (!e.layered || g_GameFile.modernRuntime)) Function_Register(e.name, e.fn, e.argc, true);
  }
}
