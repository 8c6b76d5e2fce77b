// Drawing the cursors: the pointer, the cursor square with its pulse, the markers that
// tell several players' cursors apart, the dialogue pointer and the item screens' line
// from a player's character to their square. Nothing here keeps state: the animation
// runs on the real-time clock, so it goes on through a pause and every cursor pulses in
// step. All of it runs with the cursor controller as self.
#include "game/input/input.h"

namespace kts {

namespace {
constexpr int kCursorBar = 292;     // 100 long, from its left end
constexpr int kCursorMarks = 404;   // 0 and 1 a tall square's corners, 2 a wide one's ends
constexpr int kCursorFrame = 309;   // 150 by 150, centred
constexpr int kCursorBadge = 146;   // numbered: one frame per controller slot
constexpr int kCursorPointer = 2;   // two layers per state: 0 and 1, held 2 and 3
constexpr int kCursorTouch = 77;    // handheld mode
constexpr int kCursorDialog = 243;  // two layers per state, as the pointer
constexpr double kCursorWhite = 16777215;
constexpr double kCursorBlack = 0;
constexpr double kLineGrey = 4210752;

// The cursor colour of port i: its player's, saturated while held; white without one.
Value cursor_colour(const Value& i) {
  const Value p = global::inputI2P[i];
  Value col = kCursorWhite;
  if (p >= 0) {
    col = global::playerColor[0][p];
    if (held[i]) col = global::playerColorSat[0][p];
  }
  return col;
}

// The pointer's second layer.
Value cursor_base_colour(const Value& i) {
  const Value p = global::inputI2P[i];
  return p >= 0 ? Value(global::playerColorBase[0][p]) : Value(kCursorWhite);
}

// Marks and markers fade while held; bars, frame and pointer layers never do.
Value marker_alpha(const Value& i) { return held[i] ? Value(0.4) : Value(1); }
}  // namespace

Value scr_mouse_draw_cursorsquare(const Value& i) {
  KTS_FRAME(scr_mouse_draw_cursorsquare);
  if (!isActive[i] || sqHidden[i]) return undefined;
  const Value gx = global::selectGx[i];
  const Value gy = global::selectGy[i];
  const Value w = sqWidth[i];
  const Value h = sqHeight[i];
  Value col = cursor_colour(i);
  const Value a = marker_alpha(i);
  const Value q = math_wave_between(1, 0, 1000, 0, current_time);

  if (h <= 90) {
    // Thin coloured bars over thicker black ones; a wide square (a list row) keeps only
    // its top and bottom and shows a mark inside each end.
    col = merge_color(kCursorWhite, col, q);
    draw_sprite_ext(kCursorBar, 0, gx - w / 2, gy - h / 2, w / 100, 0.15, 0, kCursorBlack, 1);
    draw_sprite_ext(kCursorBar, 0, gx - w / 2, gy + h / 2, w / 100, 0.15, 0, kCursorBlack, 1);
    draw_sprite_ext(kCursorBar, 0, gx - w / 2, gy - h / 2, w / 100, 0.1, 0, col, 1);
    draw_sprite_ext(kCursorBar, 0, gx - w / 2, gy + h / 2, w / 100, 0.1, 0, col, 1);
    if (w <= 90) {
      draw_sprite_ext(kCursorBar, 0, gx - w / 2, gy - h / 2, h / 100, 0.15, -90, kCursorBlack, 1);
      draw_sprite_ext(kCursorBar, 0, gx + w / 2, gy - h / 2, h / 100, 0.15, -90, kCursorBlack, 1);
      draw_sprite_ext(kCursorBar, 0, gx - w / 2, gy - h / 2, h / 100, 0.1, -90, col, 1);
      draw_sprite_ext(kCursorBar, 0, gx + w / 2, gy - h / 2, h / 100, 0.1, -90, col, 1);
    } else {
      draw_sprite_ext(kCursorMarks, 2, gx - w / 2 + 8, gy, 1, 1, 270, col, a);
      draw_sprite_ext(kCursorMarks, 2, gx + w / 2 - 8, gy, 1, 1, 270, col, a);
    }
  } else {
    // A tall square gets the frame, 2 px outside it all round, and two corner marks in
    // the plain colour.
    const Value frameAlpha = math_wave_between(0.7, 1, 1000, 0, current_time);
    draw_sprite_ext(kCursorFrame, 0, gx, gy, (w + 4) / 150, (h + 4) / 150, 0, merge_color(kCursorWhite, col, q),
                    frameAlpha);
    draw_sprite_ext(kCursorMarks, 0, gx + w / 2 - 8, gy - h / 2 + 8, 1, 1, 270, col, a);
    draw_sprite_ext(kCursorMarks, 1, gx - w / 2 + 8, gy + h / 2 - 8, 1, 1, 90, col, a);
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_draw_cursorsquare);

Value scr_mouse_drawtop_cursorsquare(const Value& i, const Value& offset) {
  KTS_FRAME(scr_mouse_drawtop_cursorsquare);
  // A single cursor needs no marker.
  if (!isActive[i] || sqHidden[i] || !(global::playerInputs > 1)) return undefined;
  const Value a = marker_alpha(i);
  const Value p = global::inputI2P[i];
  // The top-right corner of the trailing square, 6 px inside.
  const Value mx = lagX[i] + sqWidth[i] / 2 + offset - 6;
  const Value my = lagY[i] - sqHeight[i] / 2 + 6;
  if (p < 0) {
    draw_sprite_ext(kCursorBadge, global::playerInputControllerSlot[i], mx, my, 0.7, 0.7, 0, kCursorWhite, a);
  } else {
    draw_sprite_ext(global::playerMiniSpr[0][p], global::playerMiniSubimg[0][p], mx, my, 0.7, 0.7, 0, kCursorWhite, a);
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_drawtop_cursorsquare);

Value scr_mouse_draw_cursor(const Value& i) {
  KTS_FRAME(scr_mouse_draw_cursor);
  // The pointer is drawn whole in the top layer, above every other interface drawing.
  (void)i;
  return undefined;
}
KTS_SCRIPT(scr_mouse_draw_cursor);

Value scr_mouse_drawtop_cursor(const Value& i) {
  KTS_FRAME(scr_mouse_drawtop_cursor);
  if (!isActive[i]) return undefined;
  const Value gx = global::selectGx[i];
  const Value gy = global::selectGy[i];

  if (global::config[41]) {
    // On a touch screen there is nothing to show until the finger is down; then a
    // breathing touch marker.
    if (held[i]) {
      const Value s = math_wave_between(1, 0.8, 500, 0, current_time);
      draw_sprite_ext(kCursorTouch, 0, gx, gy, 0.8 * s, 0.8 * s, 0, kCursorWhite, 1);
      draw_sprite_ext(kCursorTouch, 0, gx, gy, 0.4 * s, 0.4 * s, 0, kCursorBlack, 1);
    }
    return undefined;
  }

  const Value p = global::inputI2P[i];
  const Value f = held[i] ? Value(2) : Value(0);
  draw_sprite_ext(kCursorPointer, f, gx, gy, 0.7, 0.7, 0, cursor_colour(i), 1);
  draw_sprite_ext(kCursorPointer, f + 1, gx, gy, 0.7, 0.7, 0, cursor_base_colour(i), 1);
  // The portrait trails the pointer: it follows the smoothed position.
  if (global::playerInputs > 1 && p >= 0) {
    draw_sprite_ext(global::playerMiniSpr[0][p], global::playerMiniSubimg[0][p], lagX[i] + 40, lagY[i] + 3, 0.7, 0.7, 0,
                    kCursorWhite, marker_alpha(i));
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_drawtop_cursor);

Value scr_mouse_draw_dialog(const Value& i) {
  KTS_FRAME(scr_mouse_draw_dialog);
  if (!isActive[i]) return undefined;
  const Value gx = global::selectGx[i];
  const Value gy = global::selectGy[i];
  const Value f = held[i] ? Value(2) : Value(0);
  const Value pulse = merge_color(cursor_colour(i), kCursorWhite, math_wave_between(0, 1, 500, 0, current_time));
  draw_sprite_ext(kCursorDialog, f, gx, gy, 0.7, 0.7, 0, pulse, 1);
  draw_sprite_ext(kCursorDialog, f + 1, gx, gy, 0.7, 0.7, 0, cursor_base_colour(i), 1);
  return undefined;
}
KTS_SCRIPT(scr_mouse_draw_dialog);

Value scr_mouse_drawtop_dialog(const Value& k) {
  KTS_FRAME(scr_mouse_drawtop_dialog);
  // k is both the port and the player here.
  if (!isActive[k]) return undefined;
  const Value a = marker_alpha(k);
  if (global::playerInputs > 1) {
    if (global::playerCharId[0][k] < 0) {
      draw_sprite_ext(kCursorBadge, k, lagX[k] + 40, lagY[k] + 3, 0.7, 0.7, 0, kCursorWhite, a);
    } else {
      draw_sprite_ext(global::playerMiniSpr[0][k], global::playerMiniSubimg[0][k], lagX[k] + 40, lagY[k] + 3, 0.7, 0.7,
                      0, kCursorWhite, a);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_drawtop_dialog);

Value scr_mouse_draw_itemline(const Value& p, const Value& i, const Value& finished) {
  KTS_FRAME(scr_mouse_draw_itemline);
  namespace g = global;
  // Bright while the cursor moves, settling to faint 150 ms after it stops.
  Value alpha = math_lerp_between(1, 0.4, lastMoved[i], 150, current_time);
  const Value x1 = g::uiCharX[p];
  const Value y1 = g::uiCharY[p] + 20;
  const Value x2 = g::selectGx[i];
  const Value y2 = g::selectGy[i];
  Value colour, width;
  if (finished) {
    alpha = alpha * 0.8;
    colour = kLineGrey;
    width = 3;
  } else {
    colour = g::playerColor[0][p];
    width = 4;
  }
  // Only towards a cursor on the screen, edges included.
  if (math_bound(x2, 0, g::gameResX) == x2 && math_bound(y2, 0, g::gameResY) == y2) {
    draw_set_alpha(alpha);
    draw_line_width_color(x1, y1, x2, y2, width, colour, colour);
    draw_set_alpha(1);
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_draw_itemline);

}  // namespace kts
