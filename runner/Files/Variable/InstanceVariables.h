#pragma once
// The built-in variables of the instance list: position and motion, flags and
// identity, depth, layer and alarms, sprite, image, mask and bounding box, paths and
// time lines, sequences, and the physics variables. Their accessors read and write
// the CInstance through which they are reached and call its setters, so that what
// derives from a field (velocity, bounding box, collision index, simple drawing,
// layer) follows the change.
#include <cstdint>

class CInstance;

// Registers the instance list in its fixed order.
void Variable_RegisterInstanceBuiltIns();

// Layers of the current room as `layer` needs them; installed by the layer system.
// Null members: the room has no layers.
struct InstanceLayerServices {
  // The layer with this id in the current room: its depth and whether it is a
  // dynamic layer (one made automatically for a depth). False when there is none.
  bool (*find)(int layerId, float* depth, bool* dynamic);
  // Takes the instance out of its layer's instance element.
  void (*removeInstance)(CInstance* inst);
  // Puts the instance into the instance element of the layer with this id.
  void (*addInstance)(CInstance* inst, int layerId);
};
extern InstanceLayerServices g_InstanceLayerServices;

// The size and origin of a loaded sprite, installed by the sprite table; null, or a
// false answer, means the index names no loaded sprite.
struct SpriteMetrics {
  int32_t width;
  int32_t height;
  int32_t xorigin;
  int32_t yorigin;
};
extern bool (*g_pfnSpriteMetrics)(int spriteIndex, SpriteMetrics* out);
