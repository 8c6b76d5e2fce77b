// Layer effect instances: filters and script effects made by name, their parameter
// members through the fx_* built-ins, effects on layers through the layer built-ins,
// the per-step hook, the room hooks, effects attached from room data, and the pool of
// temporary surfaces.
#include <string>
#include <vector>

#include "EffectWorld.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/FilterHost.h"
#include "Files/Graphics/Surface.h"
#include "Files/Room/RoomDraw.h"

namespace fxtest {
namespace {

const char* const kGrey = R"({"name":"grey","type":"filter","parameters":[
  {"name":"g_Tint","type":"float","elements":4,"defaults":[1,0,0]},
  {"name":"g_Noise","type":"sampler","elements":1,"default":"spr_none"},
  {"name":"g_On","type":"bool","elements":1,"default":true},
  {"name":"g_Count","type":"int","elements":1}]})";

// A value as text: "1", "[1,0,0,0]", "\"grey\"", "undefined", "int 1".
std::string Show(const RValue* v) {
  if (!v) return "none";
  switch (RValue_Kind(v)) {
    case VALUE_REAL: {
      char t[32];
      std::snprintf(t, sizeof t, "%g", v->val);
      return t;
    }
    case VALUE_INT32:
      return "int " + std::to_string(v->v32);
    case VALUE_STRING:
      return std::string("\"") + RefString_Text(v->pRefString) + "\"";
    case VALUE_ARRAY: {
      std::string s = "[";
      for (int i = 0; i < v->pArray->m_length; ++i) s += (i ? "," : "") + Show(&v->pArray->m_pElements[i]);
      return s + "]";
    }
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_OBJECT:
      return "object";
    default:
      return "kind " + std::to_string(RValue_Kind(v));
  }
}

std::string Member(QXObjectBase* obj, const char* name) {
  const int id = Variable_FindIdByName(name);
  const RValue* v = id >= 0 && obj ? obj->FindSlot(id) : nullptr;
  return v && RValue_Kind(v) != VALUE_UNSET ? Show(v) : "none";
}

class EffectInstanceTest : public EffectWorld {
 protected:
  EffectInstanceTest() {
    EXPECT_TRUE(LoadShaders({FilterShader("grey_shader", {{"g_Tint", 4}}), FilterShader("_filter_blur_shader", {})}));
    Describe("grey", kGrey);
  }
  QXObjectBase* StructOf(const RValue& fx) { return FX_GetStruct(&fx); }
};

TEST_F(EffectInstanceTest, FiltersAndScriptEffectsAreMadeByName) {
  const RValue grey = Fx("grey");
  EffectInstance* fx = FX_Get_From_Value(&grey);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->m_kind, OBJECT_KIND_EFFECTINSTANCE);
  QXObjectBase* host = StructOf(grey);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->m_kind, OBJECT_KIND_FILTERHOST);
  EXPECT_EQ(static_cast<FilterHost*>(host)->m_pShader, Shader_Get(Shader_FindIndex("grey_shader")));
  // Defaults: four elements from three given, a sampler naming no sprite, a bool as an
  // int; a parameter without defaults has no member.
  EXPECT_EQ(Member(host, "g_Tint"), "[1,0,0,0]");
  EXPECT_EQ(Member(host, "g_Noise"), "int -1");
  EXPECT_EQ(Member(host, "g_On"), "int 1");
  EXPECT_EQ(Member(host, "g_Count"), "none");
  EXPECT_EQ(Member(host, "kwAffectsSingleLayerOnly"), "int 0");
  EXPECT_EQ(Show(&Call("fx_get_name", {grey})), "\"grey\"");

  // A name beginning effect_ without a description is the script of that name.
  const RValue rain = Fx("effect_rain");
  ASSERT_NE(FX_Get_From_Value(&rain), nullptr);
  EXPECT_EQ(Member(StructOf(rain), "step"), "object");
  EXPECT_NE(FX_Get_From_Value(&rain)->m_serial, fx->m_serial);
  // Any other such name is a filter needing "<name>_shader".
  const RValue blur = Fx("_filter_blur");
  ASSERT_NE(StructOf(blur), nullptr);
  EXPECT_EQ(StructOf(blur)->m_kind, OBJECT_KIND_FILTERHOST);

  Describe("odd", R"({"name":"odd","type":"Filter"})");
  for (const char* none : {"odd", "effect_missing", "_filter_noshader"}) {
    EXPECT_EQ(kwtest::RaisedMessage([&] { EXPECT_EQ(Show(&Call("fx_create", {Text(none)})), "-1") << none; }, ""), "")
        << none;
  }
}

TEST_F(EffectInstanceTest, ParametersThroughTheBuiltins) {
  const RValue fx = Fx("grey");
  QXObjectBase* host = StructOf(fx);
  EXPECT_EQ(Show(&Call("fx_set_parameter", {fx, Text("nope"), camtest::Real(3)})), "-1");
  EXPECT_EQ(Member(host, "nope"), "none") << "not a parameter: nothing changes";
  Call("fx_set_parameter", {fx, Text("g_Tint"), camtest::Real(1), camtest::Real(2), camtest::Real(3), camtest::Real(4)});
  EXPECT_EQ(Show(&Call("fx_get_parameter", {fx, Text("g_Tint")})), "[1,2,3,4]");
  Call("fx_set_parameter", {fx, Text("g_Count"), camtest::Real(7)});
  EXPECT_EQ(Show(&Call("fx_get_parameter", {fx, Text("g_Count")})), "7");
  EXPECT_EQ(Show(&Call("fx_get_parameter", {fx, Text("nope")})), "-1");
  EXPECT_EQ(Show(&Call("fx_get_parameter_names", {fx})), "[\"g_Tint\",\"g_Noise\",\"g_On\",\"g_Count\"]");

  RValue params;
  RValue_InitUndefined(&params);
  RValue_Assign(&params, &Call("fx_get_parameters", {fx}));
  m_kept.push_back(params);
  ASSERT_EQ(RValue_Kind(params), VALUE_OBJECT);
  EXPECT_STREQ(params.pObj->m_pClassName, "EffectParameterObject");
  EXPECT_EQ(Member(params.pObj, "g_Tint"), "[1,2,3,4]");
  EXPECT_EQ(Member(params.pObj, "g_Count"), "7");
  // A struct's parameter members are copied in; its other members are not.
  params.pObj->SetMemberReal("g_Count", 9, PROP_DEFAULT);
  params.pObj->SetMemberReal("other", 1, PROP_DEFAULT);
  Call("fx_set_parameters", {fx, params});
  EXPECT_EQ(Member(host, "g_Count"), "9");
  EXPECT_EQ(Member(host, "other"), "none");

  EXPECT_EQ(Show(&Call("fx_get_single_layer", {fx})), "0");
  RValue on;
  RValue_InitBool(&on, true);
  Call("fx_set_single_layer", {fx, on});
  EXPECT_EQ(Show(&Call("fx_get_single_layer", {fx})), "1");
}

TEST_F(EffectInstanceTest, WrongArgumentsAreRuntimeErrors) {
  const RValue fx = Fx("grey");
  const RValue n = camtest::Real(1);
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"fx_create", {}, "fx_create() - wrong number of arguments"},
      {"fx_get_name", {n}, "fx_get_name() - parameter should be an FX object"},
      {"fx_get_parameter", {n, n}, "fx_get_parameter() - first parameter should be an FX object"},
      {"fx_get_parameters", {fx, n}, "fx_get_parameters() - wrong number of arguments"},
      {"fx_set_parameter", {fx, n}, "fx_set_parameter() - wrong number of arguments"},
      {"fx_set_parameters", {fx, n}, "fx_set_parameters() - second parameter should be a parameter struct"},
      {"fx_set_single_layer", {n, n}, "fx_set_single_layer() - first parameter should be an FX object"},
      {"layer_set_fx", {n, n}, "layer_set_fx() - second parameter should be an FX object"},
      {"layer_fx_is_enabled", {}, "layer_fx_is_enabled() - wrong number of arguments"},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.name, c.args), c.message) << c.name;
  // Muted errors still end the built-in.
  g_Error.suppressErrors = true;
  EXPECT_EQ(Show(&Call("fx_get_name", {n})), "-1");
  g_Error.suppressErrors = false;
}

TEST_F(EffectInstanceTest, LayersHoldOneEffectEach) {
  CLayer* layer = AddLayer(Room(), 0, "fx");
  const RValue name = Text("FX");  // names match in any case
  const RValue fx = Fx("grey");
  EXPECT_EQ(Show(&Call("layer_get_fx", {name})), "-1");
  Call("layer_set_fx", {name, fx});
  Call("layer_set_fx", {camtest::Real(layer->id), fx});
  EXPECT_EQ(Room()->m_effectLayers.count, 1);
  const RValue& got = Call("layer_get_fx", {name});
  EXPECT_EQ(FX_Get_From_Value(&got), FX_Get_From_Value(&fx));
  Call("layer_clear_fx", {name});
  EXPECT_EQ(Show(&Call("layer_get_fx", {name})), "-1");
  EXPECT_EQ(Room()->m_effectLayers.count, 0);

  EXPECT_EQ(Show(&Call("layer_fx_is_enabled", {Text("no such layer")})), "1");
  RValue off;
  RValue_InitBool(&off, false);
  Call("layer_enable_fx", {name, off});
  EXPECT_EQ(Show(&Call("layer_fx_is_enabled", {name})), "0");
  EXPECT_TRUE(layer->effectEnabled) << "until the effects step";
  Layers_StepFX(Room());
  EXPECT_FALSE(layer->effectEnabled);
}

TEST_F(EffectInstanceTest, EffectsStepOnceHoweverManyLayersShareThem) {
  CLayer* a = AddLayer(Room(), 0, "a");
  CLayer* b = AddLayer(Room(), 10, "b");
  CLayer* hidden = AddLayer(Room(), 20, "hidden");
  CLayer* off = AddLayer(Room(), 30, "off");
  const RValue shared = Fx("effect_rain");
  Layer_SetFX(a, &shared);
  Layer_SetFX(b, &shared);
  const RValue other = Fx("effect_rain"), third = Fx("effect_rain");
  Layer_SetFX(hidden, &other);
  hidden->visible = false;
  Layer_SetFX(off, &third);
  off->effectEnableRequested = false;
  Layers_StepFX(Room());
  EXPECT_EQ(Trace(), (std::vector<std::string>{"step()"}));
  Layers_StepFX(Room());
  EXPECT_EQ(Trace().size(), 2u);

  // The room hooks call every effect, enabled or not unless asked; the draw hook passes
  // the layer's id.
  Trace().clear();
  Layers_CallFXMethod("room_start", Room(), true);
  EXPECT_EQ(Trace().size(), 3u) << "a and b share one effect; off is disabled";
  Trace().clear();
  Layers_CallFXMethod("room_start", Room(), false);
  EXPECT_EQ(Trace().size(), 4u);
  Trace().clear();
  Layer_CallEffectMethod(a, "layer_begin", 8, 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"layer_begin(" + std::to_string(a->id) + ")"}));
}

TEST_F(EffectInstanceTest, ALayerKeepsItsEffectAndItsStructAliveThroughCollections) {
  CLayer* layer = AddLayer(Room(), 0, "l");
  {
    RValueHolder fx;
    RValue_SetObject(&fx.v, EffectsManager_CreateInstance("effect_rain"));
    Layer_SetFX(layer, &fx.v);
  }
  GC_Collect(4);
  GC_Collect(4);
  QXObjectBase* effect = FX_GetStruct(&layer->effect);
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(Struct_CallMethodByName(effect, "step", 0, nullptr));
  // Its disposal calls its own cleanup.
  EXPECT_TRUE(Struct_CallMethodByName(effect, "@@Dispose@@", 0, nullptr));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"step()", "cleanup()"}));
  EXPECT_FALSE(Struct_CallMethodByName(effect, "no_such_method", 0, nullptr));
}

TEST_F(EffectInstanceTest, RoomDataAttachesEffectsToLayers) {
  CRoom* room = new CRoom();
  Room_Add(room);
  CLayer* glow = AddLayer(room, 0, "filter_glow");
  CLayer* plain = AddLayer(room, 10, "plain");
  CLayer* none = AddLayer(room, 20, "filter_noshader");
  ASSERT_TRUE(LoadShaders({FilterShader("grey_shader", {}), FilterShader("_filter_glow_shader", {})}));
  // The room data's settings: a colour, a texture name and the single-layer flag.
  LayerParams* params = new LayerParams();
  params->effectType = MemoryManager_StrDup("grey");
  params->count = 2;
  params->entries = (LayerParam*)MemAllocZero_CodeMain(sizeof(LayerParam) * 2);
  params->entries[0].name = MemoryManager_StrDup("g_Tint");
  params->entries[0].valueType = LAYER_PARAM_NUMBERS;
  params->entries[0].count = 4;
  float* tint = (float*)MemAlloc_CodeMain(sizeof(float) * 4);
  tint[0] = 0.5f, tint[1] = 0.25f, tint[2] = 0, tint[3] = 1;
  params->entries[0].data = tint;
  params->entries[1].name = MemoryManager_StrDup("g_Noise");
  params->entries[1].valueType = LAYER_PARAM_TEXTURES;
  params->entries[1].count = 1;
  char** texts = (char**)MemAlloc_CodeMain(sizeof(char*));
  texts[0] = MemoryManager_StrDup("spr_none");
  params->entries[1].data = texts;
  params->applies = true;
  plain->initialParams = params;

  EffectsManager_Init();
  EXPECT_TRUE(EffectsManager_IsInitialised());
  EXPECT_EQ(room->m_effectLayers.count, 2);
  QXObjectBase* host = FX_GetStruct(&plain->effect);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Member(host, "g_Tint"), "[0.5,0.25,0,1]");
  EXPECT_EQ(Member(host, "g_Noise"), "int -1");
  EXPECT_EQ(Member(host, "kwAffectsSingleLayerOnly"), "int 1");
  QXObjectBase* glowHost = FX_GetStruct(&glow->effect);
  ASSERT_NE(glowHost, nullptr);
  EXPECT_EQ(static_cast<FilterHost*>(glowHost)->m_pInfo, Effects_FindInfo("_filter_glow"));
  EXPECT_EQ(RValue_Kind(none->effect), VALUE_UNDEFINED) << "no shader, no effect";

  Layers_FreeAllFX();
  EXPECT_EQ(RValue_Kind(plain->effect), VALUE_UNDEFINED);
  EXPECT_EQ(room->m_effectLayers.count, 0);
}

TEST_F(EffectInstanceTest, PooledSurfacesLiveTwoStepsAfterTheirRelease) {
  const int first = TempSurfacePool_Acquire(64, 32);
  ASSERT_GE(first, 0);
  TempSurfacePool_Release(first);
  EXPECT_EQ(TempSurfacePool_Acquire(64, 32), first) << "taken again before the upkeep";
  EXPECT_NE(TempSurfacePool_Acquire(64, 32), first) << "in use: a second one";
  EXPECT_EQ(TempSurfacePool_Count(), 2);
  TempSurfacePool_Release(first);
  Layers_StepFX(Room());  // sees the counter it was released at
  Layers_StepFX(Room());  // and the next one
  EXPECT_TRUE(GR_Surface_Exists(first));
  Layers_StepFX(Room());
  EXPECT_FALSE(GR_Surface_Exists(first));
  EXPECT_EQ(TempSurfacePool_Count(), 1);

  Console_SetLogCallback([](const char* text) { Trace().push_back(text); });
  TempSurfacePool_Release(12345);
  const int free = TempSurfacePool_Acquire(8, 8);
  TempSurfacePool_Release(free);
  TempSurfacePool_Release(free);
  Console_SetLogCallback(nullptr);
  EXPECT_EQ(Trace().size(), 1u) << "a release of a free one is logged";
}

}  // namespace
}  // namespace fxtest
