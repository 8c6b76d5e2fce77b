#pragma once
// What the layer model's own files share.
#include <cstdint>

#include "Files/Room/Layer.h"

// Binds an instance element to the instance its id names (an earlier element of that
// instance is dropped); leaves it unbound when there is no such instance.
void LayerInstance_Bind(CRoom* room, CLayerInstanceElement* element);
// Frees what an element owns (background info, source tiles, tile blocks, cells).
void Layer_FreeElementStorage(CLayerElementBase* element);
// Takes the element out of the room's element map and its one-entry cache.
void Layer_ForgetElement(CRoom* room, CLayerElementBase* element);
// A depth as a whole number, truncated toward zero; out-of-range values are clamped and
// NaN reads as 0.
int32_t Layer_DepthToInt(float depth);
// Whether the instance element's instance sits on the room's active or deactivated list.
bool Layer_IsActiveInstanceElement(const CLayerElementBase* element);
bool Layer_IsDeactivatedListElement(const CLayerElementBase* element);
