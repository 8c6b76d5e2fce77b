// Numbers and times drawn from the frames of the digit sprite: frames 0 to 9 the
// digits, 11 the separator of h:mm:ss, 12 the dash.
#include "game/presentation/drawing/drawing.h"

namespace kts {

namespace {
constexpr int kDigits = 272;
constexpr int kSeparator = 11;
constexpr int kDash = 12;

// One glyph written rightwards: drawn at the middle of its cell, then the pen moves on
// by the whole cell. Cells keep their full size at any scale.
void Glyph(Value& pen, const Value& frame, const Value& cell, const Value& y, const Value& scale, const Value& colour,
           const Value& alpha) {
  pen += cell / 2;
  draw_sprite_ext(kDigits, frame, pen, y, scale, scale, 0, colour, alpha);
  pen += cell / 2;
}
// A digit's cell: a 1 is narrower than the others.
Value DigitCell(const Value& d) { return d == 1 ? Value(12) : Value(15); }
void Digit(Value& pen, const Value& d, const Value& y, const Value& scale, const Value& colour, const Value& alpha) {
  Glyph(pen, d, DigitCell(d), y, scale, colour, alpha);
}
}  // namespace

// One or two digits centred on (x, y); here the spacing does follow the scale.
Value scr_draw_bubble_number(const Value& x, const Value& y, const Value& number, const Value& scale,
                             const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_draw_bubble_number);
  Value n = floor(max(min(number, 99), 0));
  if (n >= 10) {
    draw_sprite_ext(kDigits, floor(n / 10), x - 15 * scale, y, scale, scale, 0, colour, alpha);
    draw_sprite_ext(kDigits, n % 10, x + 15 * scale, y, scale, scale, 0, colour, alpha);
  } else {
    draw_sprite_ext(kDigits, n, x, y, scale, scale, 0, colour, alpha);
  }
  return undefined;
}
KTS_SCRIPT(scr_draw_bubble_number);

// Up to six digits, left-aligned at x - 5; leading zeros are skipped, the ones place
// is always drawn.
Value scr_draw_bubble_number_lg(const Value& x, const Value& y, const Value& number, const Value& scale,
                                const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_draw_bubble_number_lg);
  Value n = floor(max(min(number, 999999), 0));
  Value pen = x - 5;
  bool drawn = false;
  for (Value place = 100000; place >= 1; place = place / 10) {
    Value d = floor(n / place) % 10;
    if (!drawn && d == 0 && place != 1) continue;
    drawn = true;
    Digit(pen, d, y, scale, colour, alpha);
  }
  return undefined;
}
KTS_SCRIPT(scr_draw_bubble_number_lg);

// h:mm:ss from milliseconds; the display tops out at 9:59:59.
Value scr_draw_bubble_number_time(const Value& x, const Value& y, const Value& time, const Value& scale,
                                  const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_draw_bubble_number_time);
  Value t = floor(max(min(time, i64(99999999999)), 0));
  t = floor(t / 1000);
  Value s = t % 60;
  t = floor(t / 60);
  Value m = t % 60;
  Value h = floor(t / 60);
  if (h > 9) {
    m = 59;
    s = 59;
  }
  h = min(9, h);
  Value pen = x - 5;
  Digit(pen, h % 10, y, scale, colour, alpha);
  Glyph(pen, kSeparator, 12, y, scale, colour, alpha);
  Digit(pen, floor(m / 10), y, scale, colour, alpha);
  Digit(pen, m % 10, y, scale, colour, alpha);
  Glyph(pen, kSeparator, 12, y, scale, colour, alpha);
  Digit(pen, floor(s / 10), y, scale, colour, alpha);
  Digit(pen, s % 10, y, scale, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_draw_bubble_number_time);

// The empty time: h:mm:ss with every digit a dash.
Value scr_draw_bubble_number_notime(const Value& x, const Value& y, const Value& scale, const Value& colour,
                                    const Value& alpha) {
  KTS_FRAME(scr_draw_bubble_number_notime);
  Value pen = x - 5;
  const int frames[] = {kDash, kSeparator, kDash, kDash, kSeparator, kDash, kDash};
  for (int frame : frames) Glyph(pen, frame, 12, y, scale, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_draw_bubble_number_notime);

}  // namespace kts
