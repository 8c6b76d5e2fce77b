#pragma once
// The room's three lookup maps of the layer model: layer id to layer, element id to
// element, instance id to the instance element that holds the instance. Each starts
// with 128 entries and has no delete callback.
#include <cstdint>

#include "Platform/HashMap.h"

struct CLayer;
struct CLayerElementBase;
struct CLayerInstanceElement;

constexpr int ROOM_LAYER_MAP_CAPACITY = 128;

typedef CHashMap<int32_t, CLayer*, HashMap_HashInt> LayerIdMap;
typedef CHashMap<int32_t, CLayerElementBase*, HashMap_HashInt> LayerElementIdMap;
typedef CHashMap<int32_t, CLayerInstanceElement*, HashMap_HashInt> LayerInstanceMap;

struct RoomLayerMaps {
  LayerIdMap layers{ROOM_LAYER_MAP_CAPACITY};
  LayerElementIdMap elements{ROOM_LAYER_MAP_CAPACITY};
  LayerInstanceMap instances{ROOM_LAYER_MAP_CAPACITY};
};
