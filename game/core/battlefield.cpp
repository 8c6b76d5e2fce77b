// Room coordinates from fractions of the battlefield, and the text alignment codes.
#include "game/core/core.h"

namespace kts {

// Mode 0 measures from the left edge, 2 from the right edge (fractions growing
// leftwards), anything else from the centre.
Value scr_get_rx(const Value& f, const Value& mode) {
  KTS_FRAME(scr_get_rx);
  if (mode == 0) return global::bfMinX + global::bfWidth * f;
  if (mode == 2) return global::bfMaxX - global::bfWidth * f;
  return global::bfCenterX + global::bfWidth * f;
}
KTS_SCRIPT(scr_get_rx);

Value scr_get_ry(const Value& f, const Value& mode) {
  KTS_FRAME(scr_get_ry);
  if (mode == 0) return global::bfMinY + global::bfHeight * f;
  if (mode == 2) return global::bfMaxY - global::bfHeight * f;
  return global::bfCenterY + global::bfHeight * f;
}
KTS_SCRIPT(scr_get_ry);

// The text alignment of a numeric keypad key: 7 8 9 along the top, 1 2 3 along the
// bottom. Any other code leaves the alignment as it was.
Value scr_align(const Value& align) {
  KTS_FRAME(scr_align);
  if (align == 1) {
    draw_set_halign(0);
    draw_set_valign(2);
  } else if (align == 2) {
    draw_set_halign(1);
    draw_set_valign(2);
  } else if (align == 3) {
    draw_set_halign(2);
    draw_set_valign(2);
  } else if (align == 4) {
    draw_set_halign(0);
    draw_set_valign(1);
  } else if (align == 5) {
    draw_set_halign(1);
    draw_set_valign(1);
  } else if (align == 6) {
    draw_set_halign(2);
    draw_set_valign(1);
  } else if (align == 7) {
    draw_set_halign(0);
    draw_set_valign(0);
  } else if (align == 8) {
    draw_set_halign(1);
    draw_set_valign(0);
  } else if (align == 9) {
    draw_set_halign(2);
    draw_set_valign(0);
  }
  return undefined;
}
KTS_SCRIPT(scr_align);

}  // namespace kts
