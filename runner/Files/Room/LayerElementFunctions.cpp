// The background, sprite and instance element built-ins: making, finding and removing
// background and sprite elements and editing their fields, and putting instances on
// layers. Each acts on the target room (Layer_GetTargetRoom); a missing layer or
// element leaves the result at its default.
#include <cstring>
#include <strings.h>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"

namespace {
bool CountIs(int argc, int wanted, const char* name) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s() - wrong number of arguments", name);
  return false;
}

template <class T>
T* ElementArg(RValue* args, uint32_t kind) {
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return nullptr;
  CLayerElementBase* e = GetLayerElementFromID(room, QXGetArgInt32(args, 0));
  return e && e->kind == kind ? static_cast<T*>(e) : nullptr;
}

LayerBackgroundInfo* BackgroundArg(RValue* args) {
  auto* e = ElementArg<CLayerBackgroundElement>(args, LAYER_ELEMENT_BACKGROUND);
  return e ? e->info : nullptr;
}

bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// --- creation, removal, lookup ----------------------------------------------------------------
void F_BackgroundCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_background_create")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    ReportRuntimeError("layer_background_create() - could not find specified layer in current room");
    return;
  }
  auto* e = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
  e->info = new LayerBackgroundInfo();
  e->info->spriteIndex = QXGetArgInt32(args, 1);
  e->info->blend = 0xFFFFFFFF;
  RValue_SetReal(&result, AddLayerElement(room, layer, e, room == g_Room.current));
}

void F_SpriteCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 4, "layer_sprite_create")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    ReportRuntimeError("layer_sprite_create() - could not find specified layer in current room\n");
    return;
  }
  auto* e = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
  e->spriteIndex = QXGetArgInt32(args, 3);
  e->x = QXGetArgFloat(args, 1);
  e->y = QXGetArgFloat(args, 2);
  RValue_SetReal(&result, AddLayerElement(room, layer, e, room == g_Room.current));
}

template <bool BACKGROUND>
void F_ElementDestroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, BACKGROUND ? "layer_background_destroy" : "layer_sprite_destroy")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  const int32_t id = QXGetArgInt32(args, 0);
  if (GetLayerElementFromID(room, id)) RemoveLayerElementByID(room, id, true, false);
}

template <bool BACKGROUND>
void F_ElementExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (!CountIs(argc, 2, BACKGROUND ? "layer_background_exists" : "layer_sprite_exists")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) return;
  const int32_t id = QXGetArgInt32(args, 1);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->id != id) continue;
    RValue_SetReal(&result, e->kind == (BACKGROUND ? LAYER_ELEMENT_BACKGROUND : LAYER_ELEMENT_SPRITE) ? 1 : 0);
    return;
  }
}

void F_BackgroundGetId(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_background_get_id")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer || !layer->name) return;
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (!SameName(e->name, layer->name)) continue;
    if (e->kind == LAYER_ELEMENT_BACKGROUND) RValue_SetReal(&result, e->id);
    return;
  }
}

void F_SpriteGetId(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_sprite_get_id")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) return;
  const char* name = QXGetArgString(args, 1);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (!SameName(e->name, name)) continue;
    if (e->kind == LAYER_ELEMENT_SPRITE) RValue_SetReal(&result, e->id);
    return;
  }
}

// --- background fields -------------------------------------------------------------------------
enum class BgField { VISIBLE, SPRITE, HTILED, VTILED, XSCALE, YSCALE, STRETCH, BLEND, ALPHA, INDEX, SPEED };
constexpr const char* kBgSetters[] = {"layer_background_visible", "layer_background_sprite", "layer_background_htiled",
                                      "layer_background_vtiled",  "layer_background_xscale", "layer_background_yscale",
                                      "layer_background_stretch", "layer_background_blend",  "layer_background_alpha",
                                      "layer_background_index",   "layer_background_speed"};
constexpr const char* kBgGetters[] = {
    "layer_background_get_visible", "layer_background_get_sprite",  "layer_background_get_htiled",
    "layer_background_get_vtiled",  "layer_background_get_xscale",  "layer_background_get_yscale",
    "layer_background_get_stretch", "layer_background_get_blend",   "layer_background_get_alpha",
    "layer_background_get_index",   "layer_background_get_speed"};

template <BgField F>
void F_BackgroundSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, kBgSetters[int(F)])) return;
  LayerBackgroundInfo* b = BackgroundArg(args);
  if (!b) return;
  switch (F) {
    case BgField::VISIBLE: b->visible = QXGetArgBool(args, 1); break;
    case BgField::SPRITE: b->spriteIndex = QXGetArgInt32(args, 1); break;
    case BgField::HTILED: b->htiled = QXGetArgBool(args, 1); break;
    case BgField::VTILED: b->vtiled = QXGetArgBool(args, 1); break;
    case BgField::XSCALE: b->xscale = QXGetArgFloat(args, 1); break;
    case BgField::YSCALE: b->yscale = QXGetArgFloat(args, 1); break;
    case BgField::STRETCH: b->stretch = QXGetArgBool(args, 1); break;
    case BgField::BLEND: b->blend = uint32_t(QXGetArgInt32(args, 1)); break;
    case BgField::ALPHA: b->alpha = QXGetArgFloat(args, 1); break;
    case BgField::INDEX:
      b->imageIndex = Sprite_WrapFrame(QXGetArgFloat(args, 1), float(Sprite_GetFrameCount(b->spriteIndex)));
      break;
    case BgField::SPEED: b->imageSpeed = QXGetArgFloat(args, 1); break;
  }
}

template <BgField F>
void F_BackgroundGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const double missing[] = {1, -1, 0, 0, 1, 1, 0, 0, 0, -1, 0};
  RValue_SetReal(&result, missing[int(F)]);
  if (!CountIs(argc, 1, kBgGetters[int(F)])) return;
  const LayerBackgroundInfo* b = BackgroundArg(args);
  if (!b) return;
  double v = 0;
  switch (F) {
    case BgField::VISIBLE: v = b->visible; break;
    case BgField::SPRITE: v = b->spriteIndex; break;
    case BgField::HTILED: v = b->htiled; break;
    case BgField::VTILED: v = b->vtiled; break;
    case BgField::XSCALE: v = b->xscale; break;
    case BgField::YSCALE: v = b->yscale; break;
    case BgField::STRETCH: v = b->stretch; break;
    case BgField::BLEND: v = b->blend; break;
    case BgField::ALPHA: v = b->alpha; break;
    case BgField::INDEX: v = b->imageIndex; break;
    case BgField::SPEED: v = b->imageSpeed; break;
  }
  RValue_SetReal(&result, v);
}

// --- sprite fields ---------------------------------------------------------------------------
enum class SpField { SPRITE, INDEX, SPEED, XSCALE, YSCALE, ANGLE, BLEND, ALPHA, X, Y };
constexpr const char* kSpSetters[] = {"layer_sprite_change", "layer_sprite_index",  "layer_sprite_speed",
                                      "layer_sprite_xscale", "layer_sprite_yscale", "layer_sprite_angle",
                                      "layer_sprite_blend",  "layer_sprite_alpha",  "layer_sprite_x",
                                      "layer_sprite_y"};
constexpr const char* kSpGetters[] = {"layer_sprite_get_sprite", "layer_sprite_get_index",  "layer_sprite_get_speed",
                                      "layer_sprite_get_xscale", "layer_sprite_get_yscale", "layer_sprite_get_angle",
                                      "layer_sprite_get_blend",  "layer_sprite_get_alpha",  "layer_sprite_get_x",
                                      "layer_sprite_get_y"};

template <SpField F>
void F_SpriteSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, F == SpField::INDEX ? 0 : -1);
  if (!CountIs(argc, 2, kSpSetters[int(F)])) return;
  auto* s = ElementArg<CLayerSpriteElement>(args, LAYER_ELEMENT_SPRITE);
  if (!s) return;
  switch (F) {
    case SpField::SPRITE: s->spriteIndex = QXGetArgInt32(args, 1); break;
    // The sprite's own frames track (when it has one) is not consulted: the frame is
    // stored as given.
    case SpField::INDEX: s->frame = QXGetArgFloat(args, 1); break;
    case SpField::SPEED: s->imageSpeed = QXGetArgFloat(args, 1); break;
    case SpField::XSCALE: s->xscale = QXGetArgFloat(args, 1); break;
    case SpField::YSCALE: s->yscale = QXGetArgFloat(args, 1); break;
    case SpField::ANGLE: s->angle = QXGetArgFloat(args, 1); break;
    case SpField::BLEND: s->blend = uint32_t(QXGetArgInt32(args, 1)); break;
    case SpField::ALPHA: s->alpha = QXGetArgFloat(args, 1); break;
    case SpField::X: s->x = QXGetArgFloat(args, 1); break;
    case SpField::Y: s->y = QXGetArgFloat(args, 1); break;
  }
}

template <SpField F>
void F_SpriteGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const double missing[] = {-1, -1, 0, 1, 1, 0, 0, 0, 0, 0};
  RValue_SetReal(&result, missing[int(F)]);
  if (!CountIs(argc, 1, kSpGetters[int(F)])) return;
  const auto* s = ElementArg<CLayerSpriteElement>(args, LAYER_ELEMENT_SPRITE);
  if (!s) return;
  double v = 0;
  switch (F) {
    case SpField::SPRITE: v = s->spriteIndex; break;
    case SpField::INDEX: v = s->frame; break;
    case SpField::SPEED: v = s->imageSpeed; break;
    case SpField::XSCALE: v = s->xscale; break;
    case SpField::YSCALE: v = s->yscale; break;
    case SpField::ANGLE: v = s->angle; break;
    case SpField::BLEND: v = s->blend; break;
    case SpField::ALPHA: v = s->alpha; break;
    case SpField::X: v = s->x; break;
    case SpField::Y: v = s->y; break;
  }
  RValue_SetReal(&result, v);
}

// --- instances ---------------------------------------------------------------------------------
void F_AddInstance(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "layer_add_instance")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    ReportRuntimeError("layer_add_instance() - could not find specified layer in current room");
    return;
  }
  const int32_t id = QXGetArgInt32(args, 1);
  if (room == g_Room.current) {
    CInstance* inst = CInstance_FindById(id);
    if (!inst) {
      ReportRuntimeError("layer_add_instance() - could not find specified instance");
      return;
    }
    RemoveInstanceFromLayer(room, inst);
    Layer_AddInstance(room, layer, inst);
    return;
  }
  CLayerInstanceElement** found = room->m_pLayerMaps ? room->m_pLayerMaps->instances.Find(id) : nullptr;
  if (found && *found) {
    CLayerInstanceElement* old = *found;
    CLayer* on = old->layer;
    if (on && GetLayerFromID(room, on->id) == on) {
      RemoveLayerElementByID(room, old->id, true, false);
    } else if (on) {
      Console_DebugPrintf("Layer system integrity compromised, instance %d not on layer %d\n", id, on->id);
    }
  }
  auto* e = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
  e->instanceId = id;
  AddLayerElement(room, layer, e, false);
}

void F_HasInstance(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetBool(&result, false);
  if (!CountIs(argc, 2, "layer_has_instance")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_has_instance() - could not find specified layer in current room\n");
    return;
  }
  const int32_t v = QXGetArgInt32(args, 1);
  if (v >= INSTANCE_ID_BASE) {
    CInstance* inst = CInstance_FindById(v);
    if (!inst) {
      Console_DebugPrintf("layer_has_instance() - could not find specified instance\n");
      return;
    }
    RValue_SetBool(&result, (inst->m_instFlags & INSTFLAG_ON_LAYER) && inst->m_layerId == layer->id);
    return;
  }
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
    const CInstance* inst = static_cast<const CLayerInstanceElement*>(e)->instance;
    if (!inst || !inst->m_pObject) continue;
    if (inst->m_pObject->m_index == v || Object_IsChildOf(inst->m_pObject, v)) {
      RValue_SetBool(&result, true);
      return;
    }
  }
}

void F_InstanceGetInstance(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -4);
  if (!CountIs(argc, 1, "layer_instance_get_instance")) return;
  const auto* e = ElementArg<CLayerInstanceElement>(args, LAYER_ELEMENT_INSTANCE);
  if (e) RValue_SetInstanceRef(&result, e->instanceId);
}

void F_DestroyInstances(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("layer_destroy_instances() - takes one argument");
    return;
  }
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_destroy_instances() - can't find specified layer\n");
    return;
  }
  const int32_t layerId = layer->id;
  CLayerElementBase* e = layer->elements.first;
  while (e) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) {
      e = e->next;
      continue;
    }
    const int32_t before = e->prev ? e->prev->id : -1;
    RemoveLayerElementByID(room, e->id, false, true);
    // Destroy events may change the layer: carry on from what is still there.
    layer = GetLayerFromID(room, layerId);
    if (!layer) return;
    CLayerElementBase* prev = before >= 0 ? GetLayerElementFromID(room, before) : nullptr;
    e = prev && prev->layer == layer ? prev->next : layer->elements.first;
  }
}
// Deactivated instances' elements follow the active ones': deactivating walks from the
// head to the first deactivated one, activating from the tail to the first active one.
// The room's lists (and the elements' places) follow with the deferred changes.
void SetLayerActivation(RValue& result, int argc, RValue* args, const char* name, bool deactivate) {
  RValue_SetReal(&result, 0);
  if (!CountIs(argc, 1, name)) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = room ? GetLayerFromArg(room, args, 0) : nullptr;
  if (!layer) return;
  for (CLayerElementBase* e = deactivate ? layer->elements.first : layer->elements.last; e;
       e = deactivate ? e->next : e->prev) {
    if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
    CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
    if (!inst) continue;
    if (((inst->m_instFlags & INSTFLAG_DEACTIVATED) != 0) == deactivate) break;
    inst->SetDeactivated(deactivate);
    InstanceArray_Append(&g_Instances.pendingActivation, inst);
  }
}

void F_DeactivateLayer(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetLayerActivation(result, argc, args, "instance_deactivate_layer", true);
}

void F_ActivateLayer(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SetLayerActivation(result, argc, args, "instance_activate_layer", false);
}
}  // namespace

void LayerElement_RegisterFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"layer_background_create", F_BackgroundCreate, 2},
      {"layer_sprite_create", F_SpriteCreate, 4},
      {"layer_background_destroy", F_ElementDestroy<true>, 1},
      {"layer_sprite_destroy", F_ElementDestroy<false>, 1},
      {"layer_background_exists", F_ElementExists<true>, 2},
      {"layer_sprite_exists", F_ElementExists<false>, 2},
      {"layer_background_get_id", F_BackgroundGetId, 1},
      {"layer_sprite_get_id", F_SpriteGetId, 2},
      {"layer_background_visible", F_BackgroundSet<BgField::VISIBLE>, 2},
      {"layer_background_sprite", F_BackgroundSet<BgField::SPRITE>, 2},
      {"layer_background_change", F_BackgroundSet<BgField::SPRITE>, 2},
      {"layer_background_htiled", F_BackgroundSet<BgField::HTILED>, 2},
      {"layer_background_vtiled", F_BackgroundSet<BgField::VTILED>, 2},
      {"layer_background_xscale", F_BackgroundSet<BgField::XSCALE>, 2},
      {"layer_background_yscale", F_BackgroundSet<BgField::YSCALE>, 2},
      {"layer_background_stretch", F_BackgroundSet<BgField::STRETCH>, 2},
      {"layer_background_blend", F_BackgroundSet<BgField::BLEND>, 2},
      {"layer_background_alpha", F_BackgroundSet<BgField::ALPHA>, 2},
      {"layer_background_index", F_BackgroundSet<BgField::INDEX>, 2},
      {"layer_background_speed", F_BackgroundSet<BgField::SPEED>, 2},
      {"layer_background_get_visible", F_BackgroundGet<BgField::VISIBLE>, 1},
      {"layer_background_get_sprite", F_BackgroundGet<BgField::SPRITE>, 1},
      {"layer_background_get_htiled", F_BackgroundGet<BgField::HTILED>, 1},
      {"layer_background_get_vtiled", F_BackgroundGet<BgField::VTILED>, 1},
      {"layer_background_get_xscale", F_BackgroundGet<BgField::XSCALE>, 1},
      {"layer_background_get_yscale", F_BackgroundGet<BgField::YSCALE>, 1},
      {"layer_background_get_stretch", F_BackgroundGet<BgField::STRETCH>, 1},
      {"layer_background_get_blend", F_BackgroundGet<BgField::BLEND>, 1},
      {"layer_background_get_alpha", F_BackgroundGet<BgField::ALPHA>, 1},
      {"layer_background_get_index", F_BackgroundGet<BgField::INDEX>, 1},
      {"layer_background_get_speed", F_BackgroundGet<BgField::SPEED>, 1},
      {"layer_sprite_change", F_SpriteSet<SpField::SPRITE>, 2},
      {"layer_sprite_index", F_SpriteSet<SpField::INDEX>, 2},
      {"layer_sprite_speed", F_SpriteSet<SpField::SPEED>, 2},
      {"layer_sprite_xscale", F_SpriteSet<SpField::XSCALE>, 2},
      {"layer_sprite_yscale", F_SpriteSet<SpField::YSCALE>, 2},
      {"layer_sprite_angle", F_SpriteSet<SpField::ANGLE>, 2},
      {"layer_sprite_blend", F_SpriteSet<SpField::BLEND>, 2},
      {"layer_sprite_alpha", F_SpriteSet<SpField::ALPHA>, 2},
      {"layer_sprite_x", F_SpriteSet<SpField::X>, 2},
      {"layer_sprite_y", F_SpriteSet<SpField::Y>, 2},
      {"layer_sprite_get_sprite", F_SpriteGet<SpField::SPRITE>, 1},
      {"layer_sprite_get_index", F_SpriteGet<SpField::INDEX>, 1},
      {"layer_sprite_get_speed", F_SpriteGet<SpField::SPEED>, 1},
      {"layer_sprite_get_xscale", F_SpriteGet<SpField::XSCALE>, 1},
      {"layer_sprite_get_yscale", F_SpriteGet<SpField::YSCALE>, 1},
      {"layer_sprite_get_angle", F_SpriteGet<SpField::ANGLE>, 1},
      {"layer_sprite_get_blend", F_SpriteGet<SpField::BLEND>, 1},
      {"layer_sprite_get_alpha", F_SpriteGet<SpField::ALPHA>, 1},
      {"layer_sprite_get_x", F_SpriteGet<SpField::X>, 1},
      {"layer_sprite_get_y", F_SpriteGet<SpField::Y>, 1},
      {"layer_add_instance", F_AddInstance, 2},
      {"layer_has_instance", F_HasInstance, 2},
      {"layer_instance_get_instance", F_InstanceGetInstance, 1},
      {"layer_destroy_instances", F_DestroyInstances, 1},
      {"instance_deactivate_layer", F_DeactivateLayer, 1},
      {"instance_activate_layer", F_ActivateLayer, 1},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
