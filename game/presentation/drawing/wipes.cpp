// Clock wipes: the part of a square or rectangle still left of a cooldown, cleared
// clockwise from 12 o'clock; and the spread wipe, a sector of a textured square.
#include "game/presentation/drawing/drawing.h"

namespace kts {

namespace {
constexpr int kTriangleFan = 6;
constexpr double kPi = 3.141592653589793;

// Where the clearing edge of fraction f meets the square from -1 to 1 (y downwards):
// f = 0 is the middle of the top edge, 0.25 the middle of the right one.
void UnitEdgePoint(const Value& f, Value& c, Value& s) {
  Value theta = kPi * (2 * f - 0.5);
  c = cos(theta);
  s = sin(theta);
  Value m = max(abs(c), abs(s));
  c /= m;
  s /= m;
}
}  // namespace

// Every vertex keeps the texture point it has in the unrotated square, so the texture
// turns with the figure; a positive rotation turns it counter-clockwise on screen.
Value draw_texture_cooldown(const Value& x, const Value& y, const Value& h, const Value& f, const Value& rotation,
                            const Value& colour, const Value& alpha, const Value& texture) {
  KTS_FRAME(draw_texture_cooldown);
  if (f >= 1) return 1;
  Value a = rotation * kPi / 180;
  Value R = h * sqrt(2);
  Value tlX = x + R * cos(a + 3 * kPi / 4), tlY = y - R * sin(a + 3 * kPi / 4);
  Value trX = x + R * cos(a + kPi / 4), trY = y - R * sin(a + kPi / 4);
  Value blX = x + R * cos(a + 5 * kPi / 4), blY = y - R * sin(a + 5 * kPi / 4);
  Value brX = x + R * cos(a + 7 * kPi / 4), brY = y - R * sin(a + 7 * kPi / 4);
  Value tX = x + h * cos(a + kPi / 2), tY = y - h * sin(a + kPi / 2);
  if (f <= 0) {
    draw_primitive_begin_texture(kTriangleFan, texture);
    draw_vertex_texture_colour(tlX, tlY, 0, 0, colour, alpha);
    draw_vertex_texture_colour(blX, blY, 0, 1, colour, alpha);
    draw_vertex_texture_colour(brX, brY, 1, 1, colour, alpha);
    draw_vertex_texture_colour(trX, trY, 1, 0, colour, alpha);
    draw_primitive_end();
    return 0;
  }
  draw_primitive_begin_texture(kTriangleFan, texture);
  draw_vertex_texture_colour(x, y, 0.5, 0.5, colour, alpha);
  draw_vertex_texture_colour(tX, tY, 0.5, 0, colour, alpha);
  if (f <= 0.875) draw_vertex_texture_colour(tlX, tlY, 0, 0, colour, alpha);
  if (f <= 0.625) draw_vertex_texture_colour(blX, blY, 0, 1, colour, alpha);
  if (f <= 0.375) draw_vertex_texture_colour(brX, brY, 1, 1, colour, alpha);
  if (f <= 0.125) draw_vertex_texture_colour(trX, trY, 1, 0, colour, alpha);
  Value c, s;
  UnitEdgePoint(f, c, s);
  draw_vertex_texture_colour(x + h * (c * cos(a) + s * sin(a)), y + h * (s * cos(a) - c * sin(a)), 0.5 + 0.5 * c,
                             0.5 + 0.5 * s, colour, alpha);
  draw_primitive_end();
  return undefined;
}
KTS_SCRIPT(draw_texture_cooldown);

// The unit point is stretched onto the rectangle, so on one that is not square the
// edge does not turn at an even angular speed. The whole rectangle leaves the drawing
// alpha at 1, not at what it was.
Value draw_rectangle_cooldown(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& f,
                              const Value& colour, const Value& alpha) {
  KTS_FRAME(draw_rectangle_cooldown);
  if (f >= 1) return 1;
  if (f <= 0) {
    draw_set_alpha(alpha);
    draw_rectangle_colour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    draw_set_alpha(1);
    return 0;
  }
  Value cx = (x1 + x2) / 2;
  Value cy = (y1 + y2) / 2;
  draw_primitive_begin(kTriangleFan);
  draw_vertex_colour(cx, cy, colour, alpha);
  draw_vertex_colour(cx, y1, colour, alpha);
  if (f <= 0.875) draw_vertex_colour(x1, y1, colour, alpha);
  if (f <= 0.625) draw_vertex_colour(x1, y2, colour, alpha);
  if (f <= 0.375) draw_vertex_colour(x2, y2, colour, alpha);
  if (f <= 0.125) draw_vertex_colour(x2, y1, colour, alpha);
  Value c, s;
  UnitEdgePoint(f, c, s);
  draw_vertex_colour(cx + 0.5 * c * (x2 - x1), cy + 0.5 * s * (y2 - y1), colour, alpha);
  draw_primitive_end();
  return undefined;
}
KTS_SCRIPT(draw_rectangle_cooldown);

// The wedge between two fractions. The fan's hub is the edge point of the lower one:
// up to half a turn apart this covers the wedge exactly, each point once.
Value draw_rectangle_cooldown2(const Value& x1, const Value& y1, const Value& x2, const Value& y2,
                               const Value& fractionA, const Value& fractionB, const Value& colour,
                               const Value& alpha) {
  KTS_FRAME(draw_rectangle_cooldown2);
  Value lo = min(fractionA, fractionB);
  Value hi = max(fractionA, fractionB);
  Value cx = (x1 + x2) / 2;
  Value cy = (y1 + y2) / 2;
  Value c, s;
  draw_primitive_begin(kTriangleFan);
  UnitEdgePoint(lo, c, s);
  draw_vertex_colour(cx + 0.5 * c * (x2 - x1), cy + 0.5 * s * (y2 - y1), colour, alpha);
  draw_vertex_colour(cx, cy, colour, alpha);
  UnitEdgePoint(hi, c, s);
  draw_vertex_colour(cx + 0.5 * c * (x2 - x1), cy + 0.5 * s * (y2 - y1), colour, alpha);
  if (lo <= 0.875 && 0.875 < hi) draw_vertex_colour(x1, y1, colour, alpha);
  if (lo <= 0.625 && 0.625 < hi) draw_vertex_colour(x1, y2, colour, alpha);
  if (lo <= 0.375 && 0.375 < hi) draw_vertex_colour(x2, y2, colour, alpha);
  if (lo <= 0.125 && 0.125 < hi) draw_vertex_colour(x2, y1, colour, alpha);
  draw_primitive_end();
  return undefined;
}
KTS_SCRIPT(draw_rectangle_cooldown2);

// The sector opens clockwise on screen from corner P1 through the spread; its middle
// lies opposite the direction (0 opens it to the left, 90 upwards). The whole square
// carries its texture transposed against the partial sectors.
Value draw_texture_spread(const Value& x, const Value& y, const Value& direction, const Value& spread,
                          const Value& h, const Value& colour, const Value& alpha, const Value& sprite) {
  KTS_FRAME(draw_texture_spread);
  Value A = (direction - spread / 2) * kPi / 180;
  Value D = h * 1.4142135;
  Value dx = D * cos(A);
  Value dy = D * sin(A);
  Value p1x = x - dx, p1y = y - dy;
  Value p2x = x + dy, p2y = y - dx;
  Value p3x = x + dx, p3y = y + dy;
  Value p4x = x - dy, p4y = y + dx;
  if (spread <= 0) return 1;
  if (spread >= 360) {
    draw_primitive_begin_texture(kTriangleFan, sprite_get_texture(sprite, 0));
    draw_vertex_texture_colour(p1x, p1y, 0, 0, colour, alpha);
    draw_vertex_texture_colour(p2x, p2y, 0, 1, colour, alpha);
    draw_vertex_texture_colour(p3x, p3y, 1, 1, colour, alpha);
    draw_vertex_texture_colour(p4x, p4y, 1, 0, colour, alpha);
    draw_primitive_end();
    return 0;
  }
  draw_primitive_begin_texture(kTriangleFan, sprite_get_texture(sprite, 0));
  draw_vertex_texture_colour(x, y, 0.5, 0.5, colour, alpha);
  draw_vertex_texture_colour(p1x, p1y, 0, 0, colour, alpha);
  // Each edge is seen from the centre under a right angle: the point at s lies
  // (spread mod 90) degrees past the edge's first corner.
  Value t = tan(((spread % 90) - 45) * 0.017453292519943295);
  Value s = math_lerp_between_unbound(0, 1, -1, 2, t);
  if (spread >= 270) {
    draw_vertex_texture_colour(p2x, p2y, 1, 0, colour, alpha);
    draw_vertex_texture_colour(p3x, p3y, 1, 1, colour, alpha);
    draw_vertex_texture_colour(p4x, p4y, 0, 1, colour, alpha);
    draw_vertex_texture_colour(p4x + s * (p1x - p4x), p4y + s * (p1y - p4y), 0, 1 - s, colour, alpha);
  } else if (spread >= 180) {
    draw_vertex_texture_colour(p2x, p2y, 1, 0, colour, alpha);
    draw_vertex_texture_colour(p3x, p3y, 1, 1, colour, alpha);
    draw_vertex_texture_colour(p3x + s * (p4x - p3x), p3y + s * (p4y - p3y), 1 - s, 1, colour, alpha);
  } else if (spread >= 90) {
    draw_vertex_texture_colour(p2x, p2y, 1, 0, colour, alpha);
    draw_vertex_texture_colour(p2x + s * (p3x - p2x), p2y + s * (p3y - p2y), 1, s, colour, alpha);
  } else {
    draw_vertex_texture_colour(p1x + s * (p2x - p1x), p1y + s * (p2y - p1y), s, 0, colour, alpha);
  }
  draw_primitive_end();
  return undefined;
}
KTS_SCRIPT(draw_texture_spread);

}  // namespace kts
