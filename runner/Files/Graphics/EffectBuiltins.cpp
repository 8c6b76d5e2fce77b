// The fx_* built-ins and the layer-effect built-ins: argument checks in front of the
// effect instances and the layers. A failed check always ends the built-in, also when
// runtime errors are muted: the arguments it would go on with are missing or wrong.
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"

namespace {

bool CountIs(int argc, int wanted, const char* name) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s() - wrong number of arguments", name);
  return false;
}

EffectInstance* FxArg(RValue* args, const char* name, const char* which) {
  EffectInstance* fx = FX_Get_From_Value(&args[0]);
  if (!fx) ReportRuntimeError("%s() - %s should be an FX object", name, which);
  return fx;
}

// A layer name (first of that name, any case) or id, in the room the layer built-ins
// act on.
CLayer* LayerArg(const RValue* arg, CRoom** roomOut = nullptr) {
  CRoom* room = Layer_GetTargetRoom();
  if (roomOut) *roomOut = room;
  if (!room) return nullptr;
  if (RValue_Kind(arg) == VALUE_STRING) return GetLayerFromName(room, QXGetArgString(arg, 0));
  return GetLayerFromID(room, QXGetArgInt32(arg, 0));
}

void F_FxCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "fx_create")) return;
  EffectInstance* fx = EffectsManager_CreateInstance(QXGetArgString(args, 0));
  if (fx) RValue_SetObject(&result, fx);
}

void F_FxGetName(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "fx_get_name")) return;
  EffectInstance* fx = FxArg(args, "fx_get_name", "parameter");
  if (!fx) return;
  RValue_SetStringCopy(&result, fx->m_pInfo && fx->m_pInfo->name ? fx->m_pInfo->name : "");
}

void F_FxGetParameterNames(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "fx_get_parameter_names")) return;
  if (EffectInstance* fx = FxArg(args, "fx_get_parameter_names", "parameter")) fx->GetParameterNames(&result);
}

void F_FxGetParameter(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "fx_get_parameter")) return;
  EffectInstance* fx = FxArg(args, "fx_get_parameter", "first parameter");
  if (!fx) return;
  if (const RValue* v = fx->GetParameter(QXGetArgString(args, 1))) RValue_Assign(&result, v);
}

void F_FxGetParameters(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "fx_get_parameters")) return;
  EffectInstance* fx = FxArg(args, "fx_get_parameters", "parameter");
  if (!fx) return;
  RValueHolder made;
  if (fx->GetParameters(&made.v)) RValue_Assign(&result, &made.v);
}

void F_FxGetSingleLayer(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (!CountIs(argc, 1, "fx_get_single_layer")) return;
  EffectInstance* fx = FxArg(args, "fx_get_single_layer", "parameter");
  if (!fx) return;
  const RValue* v = fx->GetSingleLayer();
  if (v && RValue_AsBool(v)) RValue_SetReal(&result, 1);
}

void F_FxSetParameter(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc < 3) {
    ReportRuntimeError("fx_set_parameter() - wrong number of arguments");
    return;
  }
  EffectInstance* fx = FxArg(args, "fx_set_parameter", "first parameter");
  if (!fx) return;
  const char* name = QXGetArgString(args, 1);
  if (argc == 3) {
    fx->SetParameter(name, &args[2]);
    return;
  }
  RValueHolder values;
  Array_CreateReals(&values.v, 0, nullptr);
  RefArray_Resize(values.v.pArray, argc - 2);
  GCRootScope root(values.v.pArray);
  for (int i = 2; i < argc; ++i) RValue_Assign(RefArray_Element(values.v.pArray, i - 2), &args[i]);
  fx->SetParameter(name, &values.v);
}

void F_FxSetParameters(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "fx_set_parameters")) return;
  EffectInstance* fx = FxArg(args, "fx_set_parameters", "first parameter");
  if (!fx) return;
  if (RValue_Kind(args[1]) != VALUE_OBJECT || !args[1].pObj) {
    ReportRuntimeError("fx_set_parameters() - second parameter should be a parameter struct");
    return;
  }
  fx->SetParameters(args[1].pObj);
}

void F_FxSetSingleLayer(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "fx_set_single_layer")) return;
  EffectInstance* fx = FxArg(args, "fx_set_single_layer", "first parameter");
  if (!fx) return;
  const uint8_t flag = QXGetArgBool(args, 1) ? 1 : 0;
  fx->SetParameterTyped("kwAffectsSingleLayerOnly", EFFECT_PARAM_BOOL, 1, &flag);
}

void F_LayerSetFx(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_set_fx")) return;
  if (!FX_Get_From_Value(&args[1])) {
    ReportRuntimeError("layer_set_fx() - second parameter should be an FX object");
    return;
  }
  CRoom* room = nullptr;
  CLayer* layer = LayerArg(&args[0], &room);
  if (!layer) return;
  Layer_SetFX(layer, &args[1]);
  room->AddEffectLayer(layer->id);
}

void F_LayerGetFx(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_fx")) return;
  CLayer* layer = LayerArg(&args[0]);
  if (layer && FX_Get_From_Value(&layer->effect)) RValue_Assign(&result, &layer->effect);
}

void F_LayerClearFx(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_clear_fx")) return;
  CRoom* room = nullptr;
  CLayer* layer = LayerArg(&args[0], &room);
  if (!layer) return;
  RValue undefined;
  RValue_InitUndefined(&undefined);
  Layer_SetFX(layer, &undefined);
  room->RemoveEffectLayer(layer->id);
}

void F_LayerEnableFx(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_enable_fx")) return;
  // Takes effect at the next step, when the effects step.
  if (CLayer* layer = LayerArg(&args[0])) layer->effectEnableRequested = QXGetArgBool(args, 1);
}

void F_LayerFxIsEnabled(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 1);
  if (!CountIs(argc, 1, "layer_fx_is_enabled")) return;
  if (CLayer* layer = LayerArg(&args[0])) RValue_SetReal(&result, layer->effectEnableRequested ? 1 : 0);
}

struct Entry {
  const char* name;
  TRoutine fn;
};
const Entry kEffects[] = {
    {"fx_create", F_FxCreate},
    {"fx_get_name", F_FxGetName},
    {"fx_get_parameter_names", F_FxGetParameterNames},
    {"fx_get_parameter", F_FxGetParameter},
    {"fx_get_parameters", F_FxGetParameters},
    {"fx_get_single_layer", F_FxGetSingleLayer},
    {"fx_set_parameter", F_FxSetParameter},
    {"fx_set_parameters", F_FxSetParameters},
    {"fx_set_single_layer", F_FxSetSingleLayer},
    {"layer_set_fx", F_LayerSetFx},
    {"layer_get_fx", F_LayerGetFx},
    {"layer_clear_fx", F_LayerClearFx},
    {"layer_enable_fx", F_LayerEnableFx},
    {"layer_fx_is_enabled", F_LayerFxIsEnabled},
};
}  // namespace

TRoutine Effect_FindBuiltin(const char* name) {
  for (const Entry& e : kEffects) {
    if (std::strcmp(e.name, name) == 0) return e.fn;
  }
  return nullptr;
}
