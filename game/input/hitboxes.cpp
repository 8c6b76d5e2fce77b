// The developers' hit-box overlay: every registered observer of one layer with its box,
// a mark on those some cursor holds in focus, a label with its depth and object, and its
// hit squares with their reference points and numbers, to check layouts and cursor
// targets by eye. It is drawn anew every frame from the live registry.
#include "game/input/input.h"

namespace kts {

namespace {
constexpr double kRoomLayerColour = 32768;    // green
constexpr double kGuiLayerColour = 16711680;  // blue
constexpr double kOverlayWhite = 16777215;
constexpr double kOverlayBlack = 0;
constexpr double kOverlayRed = 255;

// A list entry the overlay shows: a live, active observer of this layer.
bool hitbox_shown(const Value& ob, const Value& isGui) {
  return instance_exists(ob) && mouseob_isGui.of(ob) == isGui && mouseob_active.of(ob);
}
}  // namespace

Value scr_mouse_draw_hitboxes(const Value& isGui) {
  KTS_FRAME(scr_mouse_draw_hitboxes);
  namespace g = global;
  const Value ui = g::uiState;
  const Value layerColour = isGui ? Value(kGuiLayerColour) : Value(kRoomLayerColour);
  draw_set_font(3);
  draw_set_halign(1);
  draw_set_valign(1);

  // Three passes over the whole list, so that every label back lies above every box and
  // every label and square above every label back.
  for (Value n = 0; n < ds_list_size(observers); ++n) {
    const Value ob = ds_list_find_value(observers, n);
    if (!hitbox_shown(ob, isGui)) continue;
    const Value ox = x.of(ob);
    const Value oy = y.of(ob);
    const Value W = mouseob_width.of(ob);
    const Value H = mouseob_height.of(ob);
    draw_set_alpha(0.3);
    draw_rectangle_color(ox - W / 2, oy - H / 2, ox + W / 2, oy + H / 2, layerColour, layerColour, layerColour,
                         layerColour, false);
    draw_set_alpha(1);
    draw_rectangle_color(ox - W / 2, oy - H / 2, ox + W / 2, oy + H / 2, kOverlayWhite, kOverlayWhite, kOverlayWhite,
                         kOverlayWhite, true);
  }

  for (Value n = 0; n < ds_list_size(observers); ++n) {
    const Value ob = ds_list_find_value(observers, n);
    if (!hitbox_shown(ob, isGui)) continue;
    const Value ox = x.of(ob);
    const Value oy = y.of(ob);
    const Value W = mouseob_width.of(ob);
    const Value H = mouseob_height.of(ob);
    bool focused = false;
    for (Value j = 0; j < g::playerInputs; ++j) {
      if (focusedIndex[j] == n) focused = true;
    }
    if (focused) {
      draw_rectangle_color(ox - W / 2 + 5, oy - H / 2 + 5, ox + W / 2 - 5, oy + H / 2 - 5, kOverlayWhite, kOverlayWhite,
                           kOverlayWhite, kOverlayWhite, true);
    }
    draw_rectangle_color(ox - 250, oy - 20, ox + 250, oy + 20, kOverlayBlack, kOverlayBlack, kOverlayBlack,
                         kOverlayBlack, false);
  }

  for (Value n = 0; n < ds_list_size(observers); ++n) {
    const Value ob = ds_list_find_value(observers, n);
    if (!hitbox_shown(ob, isGui)) continue;
    const Value ox = x.of(ob);
    const Value oy = y.of(ob);
    draw_text_transformed_color(ox, oy, string(depth.of(ob)) + "   " + object_get_name(object_index.of(ob)), 0.3, 0.3,
                                0, kOverlayWhite, kOverlayWhite, kOverlayWhite, kOverlayWhite, 1);
    with(ob, [&] {
      for (Value k = 0; k < mousesq_number; ++k) {
        if (mousesq_ui[k] != -1 && mousesq_ui[k] != ui) continue;
        const Value cx = x + mousesq_x[k];
        const Value cy = y + mousesq_y[k];
        const Value rx = x + mousesq_xref[k];
        const Value ry = y + mousesq_yref[k];
        draw_rectangle_color(cx - mousesq_w[k] / 2, cy - mousesq_h[k] / 2, cx + mousesq_w[k] / 2, cy + mousesq_h[k] / 2,
                             kOverlayRed, kOverlayRed, kOverlayRed, kOverlayRed, true);
        draw_circle_color(rx, ry, 10, kOverlayRed, kOverlayRed, true);
        draw_text_transformed(rx - 40, ry, string(k), 0.5, 0.5, 0);
      }
    });
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_draw_hitboxes);

}  // namespace kts
