// The older interface's view properties, one code each, on the current cameras and
// views. Codes 0 to 9 belong to the view's camera, fetched anew for every access; codes
// 10 to 16 to the view itself.
#include "game/core/core.h"

namespace kts {

Value compat_init_view() {
  KTS_FRAME_NAMED("__init_view");
  return undefined;
}
KTS_SCRIPT_NAMED(compat_init_view, "__init_view");

Value compat_view_get(const Value& code, const Value& view) {
  KTS_FRAME_NAMED("__view_get");
  Value result = -1;
  if (code == 0) {
    result = camera_get_view_x(view_get_camera(view));
  } else if (code == 1) {
    result = camera_get_view_y(view_get_camera(view));
  } else if (code == 2) {
    result = camera_get_view_width(view_get_camera(view));
  } else if (code == 3) {
    result = camera_get_view_height(view_get_camera(view));
  } else if (code == 4) {
    result = camera_get_view_angle(view_get_camera(view));
  } else if (code == 5) {
    result = camera_get_view_border_x(view_get_camera(view));
  } else if (code == 6) {
    result = camera_get_view_border_y(view_get_camera(view));
  } else if (code == 7) {
    result = camera_get_view_speed_x(view_get_camera(view));
  } else if (code == 8) {
    result = camera_get_view_speed_y(view_get_camera(view));
  } else if (code == 9) {
    result = camera_get_view_target(view_get_camera(view));
  } else if (code == 10) {
    result = view_get_visible(view);
  } else if (code == 11) {
    result = view_get_xport(view);
  } else if (code == 12) {
    result = view_get_yport(view);
  } else if (code == 13) {
    result = view_get_wport(view);
  } else if (code == 14) {
    result = view_get_hport(view);
  } else if (code == 15) {
    result = view_get_camera(view);
  } else if (code == 16) {
    result = view_get_surface_id(view);
  }
  return result;
}
KTS_SCRIPT_NAMED(compat_view_get, "__view_get");

// A write of one axis of a two-axis camera setter keeps the other axis where the
// camera has it now.
Value compat_view_set_internal(const Value& code, const Value& view, const Value& value) {
  KTS_FRAME_NAMED("__view_set_internal");
  if (code == 0) {
    Value camera = view_get_camera(view);
    camera_set_view_pos(camera, value, camera_get_view_y(camera));
  } else if (code == 1) {
    Value camera = view_get_camera(view);
    camera_set_view_pos(camera, camera_get_view_x(camera), value);
  } else if (code == 2) {
    Value camera = view_get_camera(view);
    camera_set_view_size(camera, value, camera_get_view_height(camera));
  } else if (code == 3) {
    Value camera = view_get_camera(view);
    camera_set_view_size(camera, camera_get_view_width(camera), value);
  } else if (code == 4) {
    camera_set_view_angle(view_get_camera(view), value);
  } else if (code == 5) {
    Value camera = view_get_camera(view);
    camera_set_view_border(camera, value, camera_get_view_border_y(camera));
  } else if (code == 6) {
    Value camera = view_get_camera(view);
    camera_set_view_border(camera, camera_get_view_border_x(camera), value);
  } else if (code == 7) {
    Value camera = view_get_camera(view);
    camera_set_view_speed(camera, value, camera_get_view_speed_y(camera));
  } else if (code == 8) {
    Value camera = view_get_camera(view);
    camera_set_view_speed(camera, camera_get_view_speed_x(camera), value);
  } else if (code == 9) {
    camera_set_view_target(view_get_camera(view), value);
  } else if (code == 10) {
    view_set_visible(view, value);
  } else if (code == 11) {
    view_set_xport(view, value);
  } else if (code == 12) {
    view_set_yport(view, value);
  } else if (code == 13) {
    view_set_wport(view, value);
  } else if (code == 14) {
    view_set_hport(view, value);
  } else if (code == 15) {
    view_set_camera(view, value);
  } else if (code == 16) {
    view_set_surface_id(view, value);
  }
  return 0;
}
KTS_SCRIPT_NAMED(compat_view_set_internal, "__view_set_internal");

// Writes, then answers what the view now reads.
Value compat_view_set(const Value& code, const Value& view, const Value& value) {
  KTS_FRAME_NAMED("__view_set");
  compat_view_set_internal(code, view, value);
  return compat_view_get(code, view);
}
KTS_SCRIPT_NAMED(compat_view_set, "__view_set");

}  // namespace kts
