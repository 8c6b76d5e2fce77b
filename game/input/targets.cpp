// What a cursor points at: the fan search that steps a cursor square in a direction, the
// search for the square nearest to a point, and the pointer hit test that picks the
// observer in focus and sets every observer's focus flags. All three run with the cursor
// controller as self and walk the registry from its last entry down.
#include "game/input/input.h"

namespace kts {

namespace {
// Destroyed observers leave the registry only here, before any search looks at them.
void observers_remove_destroyed() {
  for (Value i = ds_list_size(observers) - 1; i >= 0; --i) {
    if (!instance_exists(ds_list_find_value(observers, i))) ds_list_delete(observers, i);
  }
}

bool observers_empty() { return ds_list_size(observers) == 0; }
}  // namespace

Value scr_mousecursor_find_target_fan(const Value& p, const Value& px, const Value& py, const Value& dir,
                                      const Value& fan) {
  KTS_FRAME(scr_mousecursor_find_target_fan);
  namespace g = global;
  if (p < 0) return undefined;

  const Value x1 = px + 3000 * cos(degtorad(dir));
  const Value y1 = py + 3000 * sin(degtorad(dir));
  const Value x2 = px + 3000 * cos(degtorad(dir - fan / 2));
  const Value y2 = py + 3000 * sin(degtorad(dir - fan / 2));
  const Value x3 = px + 3000 * cos(degtorad(dir + fan / 2));
  const Value y3 = py + 3000 * sin(degtorad(dir + fan / 2));

  Value best = 100000;
  Value found = false;
  Value scroll = 0;
  Value bestX = 0, bestY = 0, bestRefX = 0, bestRefY = 0, bestW = 0, bestH = 0;

  if (!observers_empty()) {
    observers_remove_destroyed();
    const Value list = observers;
    for (Value i = ds_list_size(list) - 1; i >= 0; --i) {
      with(ds_list_find_value(list, i), [&] {
        if (!mouseob_active) return;
        for (Value j = 0; j < mousesq_number; ++j) {
          if (mousesq_ui[j] != -1 && mousesq_ui[j] != g::uiState) continue;
          if (mousesq_inp[j] != -1 && mousesq_inp[j] != p) continue;
          const Value cx = x + mousesq_xref[j];
          const Value cy = y + mousesq_yref[j];
          if (math_line_check_left(px, py, x2, y2, cx, cy) || !math_line_check_left(px, py, x3, y3, cx, cy)) continue;
          // Its distance from the apex plus twice its distance from the centre ray.
          const Value score = point_distance(cx, cy, px, py) + 2 * sqrt(math_distsq_line_point(px, py, x1, y1, cx, cy));
          if (score < best) {
            best = score;
            bestX = x + mousesq_x[j];
            bestY = y + mousesq_y[j];
            bestRefX = cx;
            bestRefY = cy;
            bestW = mousesq_w[j];
            bestH = mousesq_h[j];
            found = true;
            scroll = 0;
            if (mousesq_scrollable) {
              // Keep the square at least 100 units inside the top or bottom edge.
              const Value m = g::gameResY / 2;
              if (math_diff(bestY, m) > m - bestH / 2 - 100) {
                scroll = bestY < m ? bestY - bestH / 2 - 100 : bestY + bestH / 2 + 100 - g::gameResY;
              }
            }
          }
        }
      });
    }
  }

  if (found) {
    g::selectGx[p] = bestX;
    g::selectGy[p] = bestY - scroll;
    sqRefX[p] = bestRefX;
    sqRefY[p] = bestRefY - scroll;
    sqWidth[p] = bestW;
    sqHeight[p] = bestH;
    forceFindTarget[p] = true;
    with(obj_inventorySystem, [&] {
      scrollPos += scroll;
      scr_inventory_update_now();
    });
  }
  return found;
}
KTS_SCRIPT(scr_mousecursor_find_target_fan);

Value scr_mousecursor_find_target_closest(const Value& p, const Value& px, const Value& py) {
  KTS_FRAME(scr_mousecursor_find_target_closest);
  namespace g = global;
  Value best = 100000;
  Value found = false;
  Value bestX = 0, bestY = 0, bestW = 0, bestH = 0;

  if (!observers_empty()) {
    observers_remove_destroyed();
    const Value list = observers;
    for (Value i = ds_list_size(list) - 1; i >= 0; --i) {
      with(ds_list_find_value(list, i), [&] {
        if (!mouseob_active) return;
        if (!(math_diff(x, g::gameResX / 2) < g::gameResX / 2 && math_diff(y, g::gameResY / 2) < g::gameResY / 2)) {
          return;
        }
        for (Value j = 0; j < mousesq_number; ++j) {
          // A square of every state counts for every cursor, whatever its port.
          if (mousesq_ui[j] != -1 &&
              !(mousesq_ui[j] == g::uiState && (mousesq_inp[j] == -1 || mousesq_inp[j] == p))) {
            continue;
          }
          const Value d = point_distance(x + mousesq_x[j], y + mousesq_y[j], px, py);
          if (d < best) {
            best = d;
            bestX = x + mousesq_x[j];
            bestY = y + mousesq_y[j];
            bestW = mousesq_w[j];
            bestH = mousesq_h[j];
            found = true;
          }
        }
      });
    }
  }

  if (found) {
    g::selectGx[p] = bestX;
    g::selectGy[p] = bestY;
    sqWidth[p] = bestW;
    sqHeight[p] = bestH;
    forceFindTarget[p] = true;
  }
  return found;
}
KTS_SCRIPT(scr_mousecursor_find_target_closest);

Value scr_mouse_find_target_object(const Value& p) {
  KTS_FRAME(scr_mouse_find_target_object);
  namespace g = global;
  if (p < 0) return undefined;
  const Value pl = g::inputI2P[p];

  focusedObject[p] = undefined;
  focusedIndex[p] = -1;
  focusedIsGui[p] = false;

  if (observers_empty()) return undefined;
  observers_remove_destroyed();
  const Value list = observers;
  const Value rx = g::selectRx[p];
  const Value ry = g::selectRy[p];
  const Value gx = g::selectGx[p];
  const Value gy = g::selectGy[p];

  // A GUI observer under the cursor wins over any world observer; within a pass the
  // smallest depth, and among equal depths the lowest list index (visited last).
  Value hit = undefined;
  Value hitIndex = -1;
  Value hitIsGui = false;
  for (int pass = 0; pass < 2; ++pass) {
    const bool gui = pass == 1;
    const Value cx = gui ? gx : rx;
    const Value cy = gui ? gy : ry;
    Value bestDepth = 100000;
    for (Value i = ds_list_size(list) - 1; i >= 0; --i) {
      const Value ob = ds_list_find_value(list, i);
      with(ob, [&] {
        if (static_cast<bool>(mouseob_isGui) != gui || !mouseob_active || !(depth <= bestDepth)) return;
        if (math_diff(x, cx) < mouseob_width / 2 && math_diff(y, cy) < mouseob_height / 2) {
          hit = ob;
          hitIndex = i;
          hitIsGui = gui;
          bestDepth = depth;
        }
      });
    }
  }
  focusedObject[p] = hit;
  focusedIndex[p] = hitIndex;
  focusedIsGui[p] = hitIsGui;

  for (Value i = ds_list_size(list) - 1; i >= 0; --i) {
    with(ds_list_find_value(list, i), [&] {
      if (i == hitIndex) {
        mouse_focus_i[p] = true;
        if (pl >= 0) mouse_focus_p[pl] = true;
      } else {
        mouse_focus_i[p] = false;
        mouse_held_i[p] = false;
        if (pl >= 0) {
          mouse_held_p[pl] = false;
          mouse_focus_p[pl] = false;
        }
      }
      scr_mouseob_refresh_focusheld();
    });
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_find_target_object);

}  // namespace kts
