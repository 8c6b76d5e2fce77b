// The layer built-ins: finding, making and destroying layers, their properties and
// scripts, elements of any kind, the room they act on and the forced draw depth. Every
// one acts on the target room (Layer_GetTargetRoom). A missing layer or element is not
// an error: setters give -1, getters their default, some write a console line.
#include <cstdio>

#include "Files/Background/Background.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Object/Instance.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {
// Tests the argument count; a wrong one is the built-in's runtime error.
bool CountIs(int argc, int wanted, const char* message) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s", message);
  return false;
}

RefDynamicArrayOfRValue* NewArray(RValue* result, int32_t length) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  a->m_pOwner = g_Call.self;
  RValue_SetArray(result, a);
  if (length > 0) RefArray_Resize(a, length);
  return a;
}

void SetIds(RValue* result, const int32_t* ids, int32_t n) {
  RefDynamicArrayOfRValue* a = NewArray(result, n);
  for (int32_t i = 0; i < n; ++i) RValue_SetReal(RefArray_Element(a, i), ids[i]);
}

// Ids gathered into a growing block.
struct IdList {
  int32_t* ids = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  ~IdList() { MemFree(ids); }
  void Add(int32_t id) {
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 16;
      ids = (int32_t*)MemRealloc_CodeMain(ids, sizeof(int32_t) * (size_t)capacity);
    }
    ids[count++] = id;
  }
};

// --- layers: lookup, creation, destruction, listing ------------------------------------------

void F_LayerGetId(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_id() - wrong number of arguments")) return;
  const char* name = QXGetArgString(args, 0);
  if (CLayer* layer = GetLayerFromName(Layer_GetTargetRoom(), name)) RValue_SetReal(&result, layer->id);
}

void F_LayerGetIdAtDepth(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  CRoom* room = Layer_GetTargetRoom();
  const int32_t none = -1;
  if (room && argc != 1) ReportRuntimeError("layer_get_id_at_depth() - takes a single argument");
  if (!room || argc != 1) {
    SetIds(&result, &none, 1);
    return;
  }
  const int32_t depth = QXGetArgInt32(args, 0);
  IdList found;
  for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
    if (layer->depth == depth && !layer->dynamic) found.Add(layer->id);
  }
  if (found.count == 0) {
    SetIds(&result, &none, 1);
  } else {
    SetIds(&result, found.ids, found.count);
  }
}

void F_LayerGetDepth(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
  if (CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0)) {
    RValue_SetReal(&result, layer->depth);
  } else {
    Console_DebugPrintf("layer_get_depth() - layer not found in current room\n");
  }
}

void F_LayerCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc < 1) {
    ReportRuntimeError("layer_create() - must have at least 1 argument");
    return;
  }
  const int32_t depth = QXGetArgInt32(args, 0);
  const char* name = argc >= 2 ? QXGetArgString(args, 1) : nullptr;
  CLayer* layer = LayerPool_Alloc();
  layer->id = Layer_NextId();
  layer->depth = depth;
  layer->dynamic = false;
  if (name) {
    Layer_SetName(layer, name);
  } else {
    char generated[16];
    std::snprintf(generated, sizeof(generated), "%s_%x", "_layer", (unsigned)layer->id);
    Layer_SetName(layer, generated);
  }
  RValue_SetReal(&result, layer->id);
  if (CRoom* room = Layer_GetTargetRoom()) {
    Layer_LinkByDepth(room, layer);
  } else {
    // Nowhere to keep it: the id is spent, the record goes back.
    LayerPool_Free(layer);
  }
}

void F_LayerDestroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_destroy() - wrong number of arguments")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (CLayer* layer = GetLayerFromArg(room, args, 0)) {
    Layer_Delete(room, layer->id);
  } else {
    Console_DebugPrintf("layer_destroy() - layer not found in current room\n");
  }
}

void F_LayerExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_exists() - wrong number of arguments")) return;
  RValue_SetReal(&result, GetLayerFromArg(Layer_GetTargetRoom(), args, 0) ? 1 : 0);
}

void F_LayerGetName(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
  if (CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0)) RValue_SetStringCopy(&result, layer->name ? layer->name : "");
}

void F_LayerGetAll(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue*) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  IdList found;
  for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
    if (!layer->dynamic) found.Add(layer->id);
  }
  SetIds(&result, found.ids, found.count);
}

void F_LayerGetAllElements(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_all_elements() - takes one argument")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_get_all_elements() - can't find specified layer\n");
    return;
  }
  IdList found;
  for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind == LAYER_ELEMENT_INSTANCE) {
      const CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
      if (inst && (inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DESTROY_DEFERRED))) continue;
    }
    found.Add(e->id);
  }
  SetIds(&result, found.ids, found.count);
}

// --- layer properties ---------------------------------------------------------------------------

void F_LayerDepth(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_depth() - wrong number of parameters")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_depth() - can't find specified layer\n");
    return;
  }
  const int32_t depth = QXGetArgInt32(args, 1);
  if (depth == layer->depth) return;
  Layer_SetDepth(room, layer, depth, false);
  for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
    CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
    if (!inst) continue;
    inst->depth = (float)depth;
    if (!InstanceArray_Contains(&g_Instances.pendingDepth, inst)) InstanceArray_Append(&g_Instances.pendingDepth, inst);
  }
}

// The setters and getters of one float field.
enum class Field { X, Y, HSPEED, VSPEED };

float& FieldOf(CLayer* layer, Field f) {
  switch (f) {
    case Field::X: return layer->xOffset;
    case Field::Y: return layer->yOffset;
    case Field::HSPEED: return layer->hspeed;
    default: return layer->vspeed;
  }
}

template <Field F>
void F_LayerSetField(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const char* const kMessages[] = {"layer_x() - wrong number of arguments", "layer_y() - wrong number of arguments",
                                          "layer_hspeed() - wrong number of arguments",
                                          "layer_vspeed() - wrong number of arguments"};
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, kMessages[(int)F])) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  const float value = QXGetArgFloat(args, 1);
  if (layer) FieldOf(layer, F) = value;
}

template <Field F>
void F_LayerGetField(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const char* const kMessages[] = {
      "layer_get_x() - wrong number of arguments", "layer_get_y() - wrong number of arguments",
      "layer_get_hspeed() - wrong number of arguments", "layer_get_vspeed() - wrong number of arguments"};
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, kMessages[(int)F])) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  RValue_SetReal(&result, layer ? FieldOf(layer, F) : 0.0f);
}

void F_LayerSetVisible(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_set_visible() - wrong number of arguments")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  const bool visible = QXGetArgBool(args, 1);
  if (layer) {
    layer->visible = visible;
  } else {
    Console_DebugPrintf("layer_set_visible() - could not find specified layer in current room\n");
  }
}

void F_LayerGetVisible(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_visible() - wrong number of arguments")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  RValue_SetReal(&result, layer && layer->visible ? 1 : 0);
  if (!layer) Console_DebugPrintf("layer_get_visible() - could not find specified layer in current room\n");
}

template <bool BEGIN>
void F_LayerScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const char* name = BEGIN ? "layer_script_begin" : "layer_script_end";
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, BEGIN ? "layer_script_begin() - wrong number of arguments"
                              : "layer_script_end() - wrong number of arguments")) {
    return;
  }
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) return;
  if (BEGIN) {
    layer->SetBeginScript(&args[1], name);
  } else {
    layer->SetEndScript(&args[1], name);
  }
  if (BEGIN ? layer->HasBeginScript() : layer->HasEndScript()) Layer_EnsureScriptInstance();
}

template <bool BEGIN>
void F_LayerGetScript(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, BEGIN ? "layer_get_script_begin() - wrong number of arguments"
                              : "layer_get_script_end() - wrong number of arguments")) {
    return;
  }
  if (CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0)) {
    RValue_Assign(&result, BEGIN ? &layer->beginScript : &layer->endScript);
  }
}

void F_LayerShader(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_shader() - wrong number of arguments")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  const int32_t shader = QXGetArgInt32(args, 1);
  if (layer) layer->shader = shader;
}

void F_LayerGetShader(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_shader() - wrong number of arguments")) return;
  if (CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0)) RValue_SetReal(&result, layer->shader);
}

// --- elements of any kind --------------------------------------------------------------------------

void F_LayerGetElementLayer(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) {
    Console_DebugPrintf("layer_get_element_layer() - room is invalid\n");
    return;
  }
  CLayer* layer = nullptr;
  if (!GetLayerElementFromID(room, QXGetArgInt32(args, 0), &layer)) {
    Console_DebugPrintf("layer_get_element_layer() - can't find specified element\n");
  } else if (!layer) {
    Console_DebugPrintf("layer_get_element_layer() - element is not on a valid layer\n");
  } else {
    RValue_SetReal(&result, layer->id);
  }
}

void F_LayerGetElementType(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) {
    Console_DebugPrintf("layer_get_element_type() - room is invalid\n");
    return;
  }
  if (CLayerElementBase* e = GetLayerElementFromID(room, QXGetArgInt32(args, 0))) {
    RValue_SetReal(&result, e->kind);
  } else {
    Console_DebugPrintf("layer_get_element_type() - can't find specified element\n");
  }
}

void F_LayerElementMove(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_element_move() - takes two parameters")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) {
    Console_DebugPrintf("layer_element_move() - room is invalid\n");
    return;
  }
  CLayer* from = nullptr;
  CLayerElementBase* e = GetLayerElementFromID(room, QXGetArgInt32(args, 0), &from);
  if (!e) {
    Console_DebugPrintf("layer_element_move() - can't find specified element\n");
    return;
  }
  CLayer* target = GetLayerFromID(room, QXGetArgInt32(args, 1));
  if (!target) {
    Console_DebugPrintf("layer_element_move() - can't find target layer\n");
    return;
  }
  if (from == target) return;
  if (from) Layer_RemoveElement(&from->elements, e);
  CInstance* inst = e->kind == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
  if (inst) {
    inst->m_layerId = target->id;
    inst->m_instFlags |= INSTFLAG_ON_LAYER;
  }
  Layer_AddElement(room, target, e, false);
  if (inst) Layer_UpdateInstanceOrder(room, inst);
}

// --- the target room and the forced draw depth ----------------------------------------------------

void F_LayerSetTargetRoom(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  // The count is not tested, but an argument that is not there is not read either.
  if (argc >= 1) g_Layer.targetRoom = QXGetArgInt32(args, 0);
}

void F_LayerGetTargetRoom(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_Layer.targetRoom);
}

void F_LayerResetTargetRoom(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { g_Layer.targetRoom = -1; }

void F_LayerForceDrawDepth(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
  g_Layer.forcedDepth = QXGetArgBool(args, 0);
  float depth = (float)QXGetArgInt32(args, 1);
  if (depth < -16000.0f) depth = -16000.0f;
  if (depth > 16000.0f) depth = 16000.0f;
  g_Layer.forcedDepthValue = depth;
}

void F_LayerIsDrawDepthForced(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_Layer.forcedDepth ? 1 : 0);
}

void F_LayerGetForcedDepth(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_Layer.forcedDepthValue);
}
}  // namespace

void Layer_RegisterFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"layer_get_id", F_LayerGetId, 1},
      {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
      {"layer_get_depth", F_LayerGetDepth, 1},
      {"layer_create", F_LayerCreate, 2},
      {"layer_destroy", F_LayerDestroy, 1},
      {"layer_exists", F_LayerExists, 1},
      {"layer_get_name", F_LayerGetName, 1},
      {"layer_get_all", F_LayerGetAll, 0},
      {"layer_get_all_elements", F_LayerGetAllElements, 1},
      {"layer_depth", F_LayerDepth, 2},
      {"layer_x", F_LayerSetField<Field::X>, 2},
      {"layer_y", F_LayerSetField<Field::Y>, 2},
      {"layer_hspeed", F_LayerSetField<Field::HSPEED>, 2},
      {"layer_vspeed", F_LayerSetField<Field::VSPEED>, 2},
      {"layer_get_x", F_LayerGetField<Field::X>, 1},
      {"layer_get_y", F_LayerGetField<Field::Y>, 1},
      {"layer_get_hspeed", F_LayerGetField<Field::HSPEED>, 1},
      {"layer_get_vspeed", F_LayerGetField<Field::VSPEED>, 1},
      {"layer_set_visible", F_LayerSetVisible, 2},
      {"layer_get_visible", F_LayerGetVisible, 1},
      {"layer_script_begin", F_LayerScript<true>, 2},
      {"layer_script_end", F_LayerScript<false>, 2},
      {"layer_get_script_begin", F_LayerGetScript<true>, 1},
      {"layer_get_script_end", F_LayerGetScript<false>, 1},
      {"layer_shader", F_LayerShader, 2},
      {"layer_get_shader", F_LayerGetShader, 1},
      {"layer_get_element_layer", F_LayerGetElementLayer, 1},
      {"layer_get_element_type", F_LayerGetElementType, 1},
      {"layer_element_move", F_LayerElementMove, 2},
      {"layer_set_target_room", F_LayerSetTargetRoom, 1},
      {"layer_get_target_room", F_LayerGetTargetRoom, 0},
      {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
      {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
      {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
      {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
  Tilemap_RegisterFunctions();
  LayerElement_RegisterFunctions();
  SequenceElement_RegisterFunctions();
  TileElement_RegisterFunctions();
  Tileset_RegisterFunctions();
}
