// Instances on layers: how an instance comes onto a layer (by its layer id, or by depth
// onto a dynamic layer), how instance elements read from the room data are bound, what
// a change of depth or activation does, and how an instance leaves its layer.
#include <cmath>

#include "Files/Code/Console.h"
#include "Files/Object/Instance.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"

namespace {
CLayerInstanceElement* ElementOf(CRoom* room, int32_t instanceId) {
  CLayerInstanceElement** found = room->m_pLayerMaps->instances.Find(instanceId);
  return found ? *found : nullptr;
}

// Unlinks the element from its layer, forgets it and gives it back to its pool.
void DropElement(CRoom* room, CLayerInstanceElement* element) {
  Layer_ForgetElement(room, element);
  if (element->layer) Layer_RemoveElement(&element->layer->elements, element);
  LayerElementPool_Free(element);
}
}  // namespace

void LayerInstance_Bind(CRoom* room, CLayerInstanceElement* element) {
  if (element->instanceId < 0) return;
  CInstance* inst = CInstance_FindById(element->instanceId);
  if (!inst) return;
  if ((inst->m_instFlags & INSTFLAG_ON_LAYER) && inst->m_layerId != -1) {
    if (CLayer* earlier = GetLayerFromID(room, inst->m_layerId)) {
      for (CLayerElementBase* e = earlier->elements.first; e; e = e->next) {
        if (e != element && e->kind == LAYER_ELEMENT_INSTANCE &&
            static_cast<CLayerInstanceElement*>(e)->instance == inst) {
          DropElement(room, static_cast<CLayerInstanceElement*>(e));
          break;
        }
      }
    }
  }
  // The instance map names this element from now on, whichever element held it before.
  room->m_pLayerMaps->instances.Insert(inst->id, element);
  element->instance = inst;
  inst->m_instFlags |= INSTFLAG_ON_LAYER;
  inst->m_layerId = element->layer ? element->layer->id : -1;
  element->bound = true;
}

void Layer_AddInstanceByDepth(CRoom* room, CInstance* inst) {
  if (!room || !inst || !g_GameFile.modernRuntime) return;
  if (inst->m_instFlags & INSTFLAG_ON_LAYER) return;
  CLayer* layer = inst->m_layerId != -1 ? GetLayerFromID(room, inst->m_layerId) : nullptr;
  if (!layer) {
    const int32_t d = Layer_DepthToInt(inst->depth);
    for (CLayer* l = room->m_layers.first; l && l->depth <= d; l = l->next) {
      if (l->depth == d && l->dynamic) {
        layer = l;
        break;
      }
    }
    if (!layer) layer = Layer_CreateAtDepth(room, d);
  }
  Layer_AddInstance(room, layer, inst);
}

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* inst) {
  if (!room || !layer || !inst) return;
  if (inst->m_instFlags & INSTFLAG_ON_LAYER) return;
  CLayerInstanceElement* element = ElementOf(room, inst->id);
  if (element && element->instance) {
    Console_DebugPrintf("Attempting to add instance %d multiple times to a layer\n", inst->id);
    return;
  }
  const bool isNew = element == nullptr;
  if (isNew) {
    element = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
    element->id = Layer_NextElementId();
    element->instanceId = inst->id;
  }
  // A reused element (placed by the room data) keeps its layer: the instance follows it.
  CLayer* holder = !isNew && element->layer ? element->layer : layer;
  element->instance = inst;
  inst->m_instFlags |= INSTFLAG_ON_LAYER;
  inst->m_layerId = holder->id;
  inst->depth = (float)holder->depth;
  element->bound = true;
  if (isNew) {
    Layer_AddElement(room, layer, element, (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) != 0);
  } else if ((inst->m_instFlags & INSTFLAG_DEACTIVATED) && holder->elements.last != element) {
    Layer_RemoveElement(&holder->elements, element);
    ElementList_InsertLast(&holder->elements, element);
  }
}

void UpdateInstanceLayer(CRoom* room, CInstance* inst) {
  if (!room || !inst || !(inst->m_instFlags & INSTFLAG_ON_LAYER)) return;
  CLayer* layer = GetLayerFromID(room, inst->m_layerId);
  if (!layer) return;
  const int32_t d = Layer_DepthToInt(inst->depth);
  if (d == layer->depth) return;
  const CLayerInstanceElement* element = ElementOf(room, inst->id);
  if (std::fabs((double)inst->depth - (double)layer->depth) < 20.0 && layer->dynamic &&
      layer->elements.count == 1 && element && layer->elements.first == element) {
    Layer_SetDepth(room, layer, d, true);
    return;
  }
  Layer_RemoveInstance(room, layer, inst);
  inst->m_layerId = -1;
  Layer_AddInstanceByDepth(room, inst);
}

void RemoveInstanceFromLayer(CRoom* room, CInstance* inst) {
  if (!room || !inst || !(inst->m_instFlags & INSTFLAG_ON_LAYER)) return;
  if (CLayer* layer = GetLayerFromID(room, inst->m_layerId)) Layer_RemoveInstance(room, layer, inst);
  // An element that still points at the instance must not outlive it, wherever it lies.
  if (CLayerInstanceElement* element = ElementOf(room, inst->id)) {
    if (element->instance == inst && element->layer) Layer_RemoveInstance(room, element->layer, inst);
  }
  inst->m_instFlags &= ~INSTFLAG_ON_LAYER;
  inst->m_layerId = -1;
}

void Layer_RemoveInstance(CRoom* room, CLayer* layer, CInstance* inst) {
  if (!room || !layer || !inst || !(inst->m_instFlags & INSTFLAG_ON_LAYER)) return;
  CLayerInstanceElement* element = ElementOf(room, inst->id);
  if (!element || !element->layer) return;
  if (element->layer != layer) {
    Console_DebugPrintf("Layer system integrity compromised, instance %d not on layer %d\n", inst->id, layer->id);
    return;
  }
  room->m_pLayerMaps->instances.Delete(inst->id);
  DropElement(room, element);
  inst->m_instFlags &= ~INSTFLAG_ON_LAYER;
  inst->m_layerId = -1;
  if (layer->dynamic && layer->elements.count == 0) Layer_Delete(room, layer->id);
}

void Layer_UpdateInstanceOrder(CRoom* room, CInstance* inst) {
  if (!room || !inst || !g_GameFile.modernRuntime || !(inst->m_instFlags & INSTFLAG_ON_LAYER)) return;
  if (!GetLayerFromID(room, inst->m_layerId)) return;
  CLayerInstanceElement* element = ElementOf(room, inst->id);
  if (!element || !element->layer) return;
  CLayerElementList* list = &element->layer->elements;
  Layer_RemoveElement(list, element);
  if (inst->m_instFlags & INSTFLAG_DEACTIVATED) {
    ElementList_InsertLast(list, element);
  } else {
    ElementList_InsertFirst(list, element);
  }
}
