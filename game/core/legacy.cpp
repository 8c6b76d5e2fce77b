// The older script interface's global set-up and one-call shims: the depth every object
// had, instance creation at that depth, the sound stop and the texture-repeat switch.
#include "game/core/core.h"

namespace kts {

// Drawing as the older interface had it: layer contents at depth 0, black ink.
Value compat_init_global() {
  KTS_FRAME_NAMED("__init_global");
  layer_force_draw_depth(true, 0);
  draw_set_colour(0);
  return undefined;
}
KTS_SCRIPT_NAMED(compat_init_global, "__init_global");

// The generated list of object depths, and by object index the depth of each listed
// object (0 in the gaps).
Value compat_global_object_depths() {
  KTS_FRAME_NAMED("__global_object_depths");
  global::compat_objectDepths[0] = 0;
  global::compat_objectNames[0] = "obj_nothing";
  Value rows = array_length(global::compat_objectDepths);
  global::compat_objectID2Depth = array_create(0);
  for (Value i = 0; i < rows; ++i) {
    Value index = asset_get_index(global::compat_objectNames[i]);
    if (index >= 0) global::compat_objectID2Depth[index] = global::compat_objectDepths[i];
  }
  return undefined;
}
KTS_SCRIPT_NAMED(compat_global_object_depths, "__global_object_depths");

Value object_get_depth(const Value& object) {
  KTS_FRAME(object_get_depth);
  Value depth = 0;
  if (object >= 0 && object < array_length_1d(global::compat_objectID2Depth)) {
    depth = global::compat_objectID2Depth[object];
  }
  return depth;
}
KTS_SCRIPT(object_get_depth);

Value instance_create(const Value& x, const Value& y, const Value& object) {
  KTS_FRAME(instance_create);
  Value depth = object_get_depth(object);
  return instance_create_depth(x, y, depth, object);
}
KTS_SCRIPT(instance_create);

Value sound_stop(const Value& sound) {
  KTS_FRAME(sound_stop);
  audio_stop_sound(sound);
  return undefined;
}
KTS_SCRIPT(sound_stop);

Value texture_set_repeat(const Value& enable) {
  KTS_FRAME(texture_set_repeat);
  gpu_set_texrepeat(enable);
  return undefined;
}
KTS_SCRIPT(texture_set_repeat);

// The compatibility layer's top-level statements, run once before the first room.
KTS_GLOBAL_CODE(compat_start, "__compatibility_start") {
  compat_init_d3d();
  compat_init_global();
  compat_global_object_depths();
}

}  // namespace kts
