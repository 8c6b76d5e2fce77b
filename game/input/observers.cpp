// The observer registry: instances that want to be pointed at, clicked, held and released
// join the cursor controller's list, carry a hit box and the focus and hold flags per port
// and per player, and add the hit squares a cursor square can stand on. Also the scripts
// that set the default cursor square and force a cursor onto a square.
#include "game/input/input.h"

namespace kts {

Value scr_mouse_register_observer(const Value& width, const Value& height, const Value& isGui) {
  KTS_FRAME(scr_mouse_register_observer);
  namespace g = global;
  const Value ob = id;
  // No test for an entry already there: registering twice lists the instance twice.
  if (instance_exists(obj_mouse_display)) {
    with(obj_mouse_display, [&] { ds_list_add(observers, ob); });
  }

  mouse_focus = false;
  mouse_held = false;
  for (Value p = 0; p < g::playerInputMax; ++p) {
    mouse_focus_i[p] = false;
    mouse_held_i[p] = false;
  }
  for (Value pl = 0; pl < g::playerMax[0]; ++pl) {
    mouse_focus_p[pl] = false;
    mouse_held_p[pl] = false;
  }
  mouse_player = 0;
  mouse_input = 0;
  mouse_xpos = 0;
  mouse_ypos = 0;
  mouse_disp_mode = 0;

  mouseob_active = true;
  mouseob_width = width;
  mouseob_height = height;
  mouseob_isGui = isGui;
  scr_mouseob_reset_sq();
  return undefined;
}
KTS_SCRIPT(scr_mouse_register_observer);

Value scr_mouse_register_observer_fs() {
  KTS_FRAME(scr_mouse_register_observer_fs);
  // Far larger than the screen: under every cursor unless a smaller-depth GUI observer is.
  scr_mouse_register_observer(10000, 10000, true);
  return undefined;
}
KTS_SCRIPT(scr_mouse_register_observer_fs);

Value scr_mouseob_reset_sq() {
  KTS_FRAME(scr_mouseob_reset_sq);
  mousesq_number = 0;
  mousesq_ui = 0;
  mousesq_x = 0;
  mousesq_y = 0;
  mousesq_w = 0;
  mousesq_h = 0;
  mousesq_xref = 0;
  mousesq_yref = 0;
  mousesq_scrollable = false;
  // Two placeholder entries only give the arrays a size; walks stop at mousesq_number.
  for (Value j = 0; j < 2; ++j) {
    mousesq_inp[j] = -1;
    mousesq_ui[j] = -1;
    mousesq_x[j] = 0;
    mousesq_y[j] = 0;
    mousesq_w[j] = 0;
    mousesq_h[j] = 0;
    mousesq_xref[j] = 0;
    mousesq_yref[j] = 0;
  }
  return undefined;
}
KTS_SCRIPT(scr_mouseob_reset_sq);

Value scr_mouseob_add_sq(const Value& ui, const Value& x, const Value& y, const Value& w, const Value& h) {
  KTS_FRAME(scr_mouseob_add_sq);
  const Value n = mousesq_number;
  mousesq_ui[n] = ui;
  mousesq_x[n] = x;
  mousesq_y[n] = y;
  mousesq_w[n] = w;
  mousesq_h[n] = h;
  mousesq_xref[n] = x;
  mousesq_yref[n] = y;
  mousesq_inp[n] = -1;
  mousesq_number = n + 1;
  return undefined;
}
KTS_SCRIPT(scr_mouseob_add_sq);

Value scr_mouseob_add_sq_def(Value ui, Value grow) {
  KTS_FRAME(scr_mouseob_add_sq_def);
  if (is_undefined(grow)) grow = 0;
  scr_mouseob_add_sq(ui, 0, 0, mouseob_width + grow, mouseob_height + grow);
  return undefined;
}
KTS_SCRIPT(scr_mouseob_add_sq_def);

Value scr_mouseob_set_sq_offset(const Value& dx, const Value& dy) {
  KTS_FRAME(scr_mouseob_set_sq_offset);
  const Value n = mousesq_number - 1;
  mousesq_xref[n] = mousesq_x[n] + dx;
  mousesq_yref[n] = mousesq_y[n] + dy;
  return undefined;
}
KTS_SCRIPT(scr_mouseob_set_sq_offset);

Value scr_mouseob_set_sq_input(const Value& p) {
  KTS_FRAME(scr_mouseob_set_sq_input);
  const Value n = mousesq_number - 1;
  mousesq_inp[n] = p;
  return undefined;
}
KTS_SCRIPT(scr_mouseob_set_sq_input);

Value scr_mouseob_set_default_sq(const Value& j) {
  KTS_FRAME(scr_mouseob_set_default_sq);
  const Value cx = x + mousesq_x[j];
  const Value cy = y + mousesq_y[j];
  const Value rx = x + mousesq_xref[j];
  const Value ry = y + mousesq_yref[j];
  const Value w = mousesq_w[j];
  const Value h = mousesq_h[j];
  Value s = 0;
  if (mousesq_scrollable) {
    with(obj_inventorySystem, [&] { s = scrollPos; });
  }
  with(obj_mouse_display, [&] {
    defaultSqCursorX = cx;
    defaultSqCursorY = cy - s;
    defaultSqCursorRefX = rx;
    defaultSqCursorRefY = ry - s;
    defaultSqCursorW = w;
    defaultSqCursorH = h;
  });
  return undefined;
}
KTS_SCRIPT(scr_mouseob_set_default_sq);

Value scr_mouseob_set_default_sq_center() {
  KTS_FRAME(scr_mouseob_set_default_sq_center);
  namespace g = global;
  if (mousesq_number == 0) return undefined;
  const Value mx = g::gameResX / 2;
  const Value my = g::gameResY / 2;
  Value best = 100000;
  Value cx = 0, cy = -10000, rx = 0, ry = -10000, w = 10, h = 10;
  for (Value j = 0; j < mousesq_number; ++j) {
    const Value d = point_distance(x + mousesq_x[j], y + mousesq_y[j], mx, my);
    if (d < best) {
      cx = x + mousesq_x[j];
      cy = y + mousesq_y[j];
      rx = x + mousesq_xref[j];
      ry = y + mousesq_yref[j];
      w = mousesq_w[j];
      h = mousesq_h[j];
      best = d;
    }
  }
  with(obj_mouse_display, [&] {
    defaultSqCursorX = cx;
    defaultSqCursorY = cy;
    defaultSqCursorRefX = rx;
    defaultSqCursorRefY = ry;
    defaultSqCursorW = w;
    defaultSqCursorH = h;
  });
  return undefined;
}
KTS_SCRIPT(scr_mouseob_set_default_sq_center);

Value scr_mouseob_set_default_xpyp(const Value& x, const Value& y, const Value& w, const Value& h) {
  KTS_FRAME(scr_mouseob_set_default_xpyp);
  with(obj_mouse_display, [&] {
    defaultSqCursorX = x;
    defaultSqCursorY = y;
    defaultSqCursorRefX = x;
    defaultSqCursorRefY = y;
    defaultSqCursorW = w;
    defaultSqCursorH = h;
  });
  return undefined;
}
KTS_SCRIPT(scr_mouseob_set_default_xpyp);

Value scr_mouseob_set_default_offscreen() {
  KTS_FRAME(scr_mouseob_set_default_offscreen);
  with(obj_mouse_display, [&] {
    defaultSqCursorX = 0;
    defaultSqCursorY = -1111;
    defaultSqCursorRefX = 0;
    defaultSqCursorRefY = -1111;
    defaultSqCursorW = 111;
    defaultSqCursorH = 111;
  });
  return undefined;
}
KTS_SCRIPT(scr_mouseob_set_default_offscreen);

Value scr_mouseob_force_target_sq(const Value& p, const Value& j) {
  KTS_FRAME(scr_mouseob_force_target_sq);
  namespace g = global;
  const Value cx = x + mousesq_x[j];
  const Value cy = y + mousesq_y[j];
  const Value w = mousesq_w[j];
  const Value h = mousesq_h[j];
  const Value rx = x + mousesq_xref[j];
  const Value ry = y + mousesq_yref[j];
  with(obj_mouse_display, [&] {
    g::selectGx[p] = cx;
    g::selectGy[p] = cy;
    sqRefX[p] = rx;
    sqRefY[p] = ry;
    sqWidth[p] = w;
    sqHeight[p] = h;
    forceFindTarget[p] = true;
    displayMode[p] = 2;
    // The directional press that led here must not move the cursor away again this step.
    arrowKeySkip[p] = true;
  });
  return undefined;
}
KTS_SCRIPT(scr_mouseob_force_target_sq);

Value scr_mouseob_refresh_focusheld() {
  KTS_FRAME(scr_mouseob_refresh_focusheld);
  namespace g = global;
  mouse_focus = false;
  mouse_held = false;
  for (Value p = 0; p < g::playerInputMax; ++p) {
    mouse_focus = mouse_focus || mouse_focus_i[p];
    mouse_held = mouse_held || mouse_held_i[p];
  }
  return undefined;
}
KTS_SCRIPT(scr_mouseob_refresh_focusheld);

}  // namespace kts
