// Interface coordinates from anchored offsets and fractions of the GUI size, and the
// conversions between GUI coordinates and room coordinates seen through a view. An
// anchor of 0 measures from the left (top) edge, 2 from the right (bottom) edge, any
// other value from the centre. A view's angle and port are not accounted for.
#include "game/core/core.h"

namespace kts {

Value scr_get_gx(const Value& offset, const Value& anchor) {
  KTS_FRAME(scr_get_gx);
  Value res = global::gameResX;
  if (anchor == 0) return offset;
  if (anchor == 2) return res - offset;
  return res / 2 + offset;
}
KTS_SCRIPT(scr_get_gx);

Value scr_get_gy(const Value& offset, const Value& anchor) {
  KTS_FRAME(scr_get_gy);
  Value res = global::gameResY;
  if (anchor == 0) return offset;
  if (anchor == 2) return res - offset;
  return res / 2 + offset;
}
KTS_SCRIPT(scr_get_gy);

Value scr_get_sx(const Value& fraction, const Value& anchor) {
  KTS_FRAME(scr_get_sx);
  Value f = fraction;
  if (anchor == 0) return global::gameResX * f;
  if (anchor == 2) return global::gameResX * (1 - f);
  Value part = global::gameResX * f;
  Value half = global::gameResX / 2;
  return half + part;
}
KTS_SCRIPT(scr_get_sx);

Value scr_get_sy(const Value& fraction, const Value& anchor) {
  KTS_FRAME(scr_get_sy);
  Value f = fraction;
  if (anchor == 0) return global::gameResY * f;
  if (anchor == 2) return global::gameResY * (1 - f);
  Value part = global::gameResY * f;
  Value half = global::gameResY / 2;
  return half + part;
}
KTS_SCRIPT(scr_get_sy);

// A room coordinate: the GUI position moved by where view 1, the game's view, stands.
Value scr_get_vx(const Value& offset, const Value& anchor) {
  KTS_FRAME(scr_get_vx);
  Value gx;
  if (anchor == 0) {
    gx = offset;
  } else if (anchor == 2) {
    gx = global::gameResX - offset;
  } else {
    gx = global::gameResX / 2 + offset;
  }
  return gx + compat_view_get(0, 1);
}
KTS_SCRIPT(scr_get_vx);

Value scr_get_vy(const Value& offset, const Value& anchor) {
  KTS_FRAME(scr_get_vy);
  Value gy;
  if (anchor == 0) {
    gy = offset;
  } else if (anchor == 2) {
    gy = global::gameResY - offset;
  } else {
    gy = global::gameResY / 2 + offset;
  }
  return gy + compat_view_get(1, 1);
}
KTS_SCRIPT(scr_get_vy);

// Both directions scale by the view's size over the GUI's: with a view as large as the
// GUI they only move by the view's position.
Value scr_get_v2gx(const Value& roomX, const Value& view) {
  KTS_FRAME(scr_get_v2gx);
  Value x = roomX - compat_view_get(0, view);
  x = x * compat_view_get(2, view) / global::gameResX;
  return scr_get_gx(x, 0);
}
KTS_SCRIPT(scr_get_v2gx);

Value scr_get_v2gy(const Value& roomY, const Value& view) {
  KTS_FRAME(scr_get_v2gy);
  Value y = roomY - compat_view_get(1, view);
  y = y * compat_view_get(3, view) / global::gameResY;
  return scr_get_gy(y, 0);
}
KTS_SCRIPT(scr_get_v2gy);

Value scr_get_g2vx(const Value& guiX, const Value& view) {
  KTS_FRAME(scr_get_g2vx);
  Value width = compat_view_get(2, view);
  Value x = guiX * width / global::gameResX;
  return compat_view_get(0, view) + x;
}
KTS_SCRIPT(scr_get_g2vx);

Value scr_get_g2vy(const Value& guiY, const Value& view) {
  KTS_FRAME(scr_get_g2vy);
  Value height = compat_view_get(3, view);
  Value y = guiY * height / global::gameResY;
  return compat_view_get(1, view) + y;
}
KTS_SCRIPT(scr_get_g2vy);

}  // namespace kts
