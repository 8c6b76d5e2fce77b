// The older interface's textured shapes: block, floor, wall, cone and cylinder, each
// built as primitives of the legacy primitive scripts with texture repeat on, and the
// repeat setting put back afterwards. Texture coordinates are in units of the texture's
// region: hrepeat and vrepeat span it that many times.
#include "game/core/core.h"

namespace kts {

// Six faces of two triangles each; the normals are the axis directions whatever the
// order of the corners. On the sides t runs up from z1, s around the box.
Value d3d_draw_block(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                     const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat) {
  KTS_FRAME(d3d_draw_block);
  const Value& h = hrepeat;
  const Value& v = vrepeat;
  Value saved = gpu_get_texrepeat();
  gpu_set_texrepeat(true);
  d3d_primitive_begin_texture(4, texture);
  // bottom
  d3d_vertex_normal_texture(x1, y1, z1, 0, 0, -1, 0, 0);
  d3d_vertex_normal_texture(x1, y2, z1, 0, 0, -1, 0, v);
  d3d_vertex_normal_texture(x2, y2, z1, 0, 0, -1, h, v);
  d3d_vertex_normal_texture(x2, y2, z1, 0, 0, -1, h, v);
  d3d_vertex_normal_texture(x2, y1, z1, 0, 0, -1, h, 0);
  d3d_vertex_normal_texture(x1, y1, z1, 0, 0, -1, 0, 0);
  // top
  d3d_vertex_normal_texture(x1, y1, z2, 0, 0, 1, 0, 0);
  d3d_vertex_normal_texture(x2, y1, z2, 0, 0, 1, h, 0);
  d3d_vertex_normal_texture(x2, y2, z2, 0, 0, 1, h, v);
  d3d_vertex_normal_texture(x2, y2, z2, 0, 0, 1, h, v);
  d3d_vertex_normal_texture(x1, y2, z2, 0, 0, 1, 0, v);
  d3d_vertex_normal_texture(x1, y1, z2, 0, 0, 1, 0, 0);
  // side y2
  d3d_vertex_normal_texture(x1, y2, z1, 0, 1, 0, 0, 0);
  d3d_vertex_normal_texture(x1, y2, z2, 0, 1, 0, 0, v);
  d3d_vertex_normal_texture(x2, y2, z2, 0, 1, 0, h, v);
  d3d_vertex_normal_texture(x2, y2, z2, 0, 1, 0, h, v);
  d3d_vertex_normal_texture(x2, y2, z1, 0, 1, 0, h, 0);
  d3d_vertex_normal_texture(x1, y2, z1, 0, 1, 0, 0, 0);
  // side x2
  d3d_vertex_normal_texture(x2, y2, z1, 1, 0, 0, 0, 0);
  d3d_vertex_normal_texture(x2, y2, z2, 1, 0, 0, 0, v);
  d3d_vertex_normal_texture(x2, y1, z2, 1, 0, 0, h, v);
  d3d_vertex_normal_texture(x2, y1, z2, 1, 0, 0, h, v);
  d3d_vertex_normal_texture(x2, y1, z1, 1, 0, 0, h, 0);
  d3d_vertex_normal_texture(x2, y2, z1, 1, 0, 0, 0, 0);
  // side y1
  d3d_vertex_normal_texture(x2, y1, z1, 0, -1, 0, 0, 0);
  d3d_vertex_normal_texture(x2, y1, z2, 0, -1, 0, 0, v);
  d3d_vertex_normal_texture(x1, y1, z2, 0, -1, 0, h, v);
  d3d_vertex_normal_texture(x1, y1, z2, 0, -1, 0, h, v);
  d3d_vertex_normal_texture(x1, y1, z1, 0, -1, 0, h, 0);
  d3d_vertex_normal_texture(x2, y1, z1, 0, -1, 0, 0, 0);
  // side x1
  d3d_vertex_normal_texture(x1, y1, z1, -1, 0, 0, 0, 0);
  d3d_vertex_normal_texture(x1, y1, z2, -1, 0, 0, 0, v);
  d3d_vertex_normal_texture(x1, y2, z2, -1, 0, 0, h, v);
  d3d_vertex_normal_texture(x1, y2, z2, -1, 0, 0, h, v);
  d3d_vertex_normal_texture(x1, y2, z1, -1, 0, 0, h, 0);
  d3d_vertex_normal_texture(x1, y1, z1, -1, 0, 0, 0, 0);
  d3d_primitive_end();
  gpu_set_texrepeat(saved);
  return undefined;
}
KTS_SCRIPT(d3d_draw_block);

// A quad from (x1, z1) to (x2, z2) across x and z, from y1 to y2 in y; none without
// extent in x and z.
Value d3d_draw_floor(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                     const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat) {
  KTS_FRAME(d3d_draw_floor);
  Value dx = x2 - x1;
  Value dz = z2 - z1;
  Value len2 = dx * dx + dz * dz;
  if (len2 == 0) return 0;
  Value len = sqrt(len2);
  Value nx = -dz / len;
  Value nz = dx / len;
  Value saved = gpu_get_texrepeat();
  gpu_set_texrepeat(true);
  d3d_primitive_begin_texture(6, texture);
  d3d_vertex_normal_texture(x1, y1, z1, nx, 0, nz, 0, 0);
  d3d_vertex_normal_texture(x1, y2, z1, nx, 0, nz, 0, vrepeat);
  d3d_vertex_normal_texture(x2, y2, z2, nx, 0, nz, hrepeat, vrepeat);
  d3d_vertex_normal_texture(x2, y1, z2, nx, 0, nz, hrepeat, 0);
  d3d_primitive_end();
  gpu_set_texrepeat(saved);
  return undefined;
}
KTS_SCRIPT(d3d_draw_floor);

// An upright quad from (x1, y1) to (x2, y2), from z1 to z2; none without extent in x
// and y.
Value d3d_draw_wall(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                    const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat) {
  KTS_FRAME(d3d_draw_wall);
  Value dx = x2 - x1;
  Value dy = y2 - y1;
  Value len2 = dx * dx + dy * dy;
  if (len2 == 0) return 0;
  Value len = sqrt(len2);
  Value nx = dy / len;
  Value ny = -dx / len;
  Value saved = gpu_get_texrepeat();
  gpu_set_texrepeat(true);
  d3d_primitive_begin_texture(6, texture);
  d3d_vertex_normal_texture(x1, y1, z1, nx, ny, 0, 0, 0);
  d3d_vertex_normal_texture(x2, y2, z1, nx, ny, 0, hrepeat, 0);
  d3d_vertex_normal_texture(x2, y2, z2, nx, ny, 0, hrepeat, vrepeat);
  d3d_vertex_normal_texture(x1, y1, z2, nx, ny, 0, 0, vrepeat);
  d3d_primitive_end();
  gpu_set_texrepeat(saved);
  return undefined;
}
KTS_SCRIPT(d3d_draw_wall);

namespace {
constexpr double kLegacyPi = 3.141592653589793;
}  // namespace

// The ring of a cone or cylinder: the ellipse inscribed in x1..x2, y1..y2 as steps
// segments (3 to 128, a fraction kept), its cosines and sines worked out once.
struct LegacyRing {
  Value steps, cosines, sines, mx, my, rx, ry;
};
static LegacyRing MakeLegacyRing(const Value& x1, const Value& y1, const Value& x2, const Value& y2,
                                 const Value& steps) {
  LegacyRing r;
  r.steps = steps;
  if (r.steps < 3) r.steps = 3;
  if (r.steps > 128) r.steps = 128;
  r.cosines[r.steps] = 0;
  r.sines[r.steps] = 0;
  for (Value i = 0; i <= r.steps; ++i) {
    Value angle = i * 2 * kLegacyPi / r.steps;
    r.cosines[i] = cos(angle);
    r.sines[i] = sin(angle);
  }
  r.mx = (x2 + x1) / 2;
  r.my = (y2 + y1) / 2;
  r.rx = (x2 - x1) / 2;
  r.ry = (y2 - y1) / 2;
  return r;
}

// The side normals are the ring directions as they are, neither corrected for an
// ellipse nor tilted for a cone's slope; the caps share one texture coordinate.
Value d3d_draw_cone(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                    const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat,
                    const Value& closed, const Value& steps) {
  KTS_FRAME(d3d_draw_cone);
  LegacyRing r = MakeLegacyRing(x1, y1, x2, y2, steps);
  Value saved = gpu_get_texrepeat();
  gpu_set_texrepeat(true);
  d3d_primitive_begin_texture(5, texture);
  for (Value i = 0; i <= r.steps; ++i) {
    Value s = hrepeat * i / r.steps;
    d3d_vertex_normal_texture(r.mx, r.my, z2, 0, 0, 1, s, vrepeat);
    d3d_vertex_normal_texture(r.mx + r.cosines[i] * r.rx, r.my + r.sines[i] * r.ry, z1, r.cosines[i], r.sines[i], 0, s,
                              0);
  }
  d3d_primitive_end();
  if (closed == true) {
    d3d_primitive_begin_texture(6, texture);
    d3d_vertex_normal_texture(r.mx, r.my, z1, 0, 0, -1, 0, 0);
    for (Value i = r.steps; i >= 0; --i) {
      d3d_vertex_normal_texture(r.mx + r.cosines[i] * r.rx, r.my + r.sines[i] * r.ry, z1, 0, 0, -1, 0, 0);
    }
    d3d_primitive_end();
  }
  gpu_set_texrepeat(saved);
  return undefined;
}
KTS_SCRIPT(d3d_draw_cone);

// The top cap walks the ring forwards and the bottom cap backwards, so they face
// opposite ways.
Value d3d_draw_cylinder(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                        const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat,
                        const Value& closed, const Value& steps) {
  KTS_FRAME(d3d_draw_cylinder);
  LegacyRing r = MakeLegacyRing(x1, y1, x2, y2, steps);
  Value saved = gpu_get_texrepeat();
  gpu_set_texrepeat(true);
  if (closed == true) {
    d3d_primitive_begin_texture(6, texture);
    d3d_vertex_normal_texture(r.mx, r.my, z2, 0, 0, 1, 0, vrepeat);
    for (Value i = 0; i <= r.steps; ++i) {
      d3d_vertex_normal_texture(r.mx + r.cosines[i] * r.rx, r.my + r.sines[i] * r.ry, z2, 0, 0, 1, 0, vrepeat);
    }
    d3d_primitive_end();
  }
  d3d_primitive_begin_texture(5, texture);
  for (Value i = 0; i <= r.steps; ++i) {
    Value s = hrepeat * i / r.steps;
    Value px = r.mx + r.cosines[i] * r.rx;
    Value py = r.my + r.sines[i] * r.ry;
    d3d_vertex_normal_texture(px, py, z2, r.cosines[i], r.sines[i], 0, s, vrepeat);
    d3d_vertex_normal_texture(px, py, z1, r.cosines[i], r.sines[i], 0, s, 0);
  }
  d3d_primitive_end();
  if (closed == true) {
    d3d_primitive_begin_texture(6, texture);
    d3d_vertex_normal_texture(r.mx, r.my, z1, 0, 0, -1, 0, 0);
    for (Value i = r.steps; i >= 0; --i) {
      d3d_vertex_normal_texture(r.mx + r.cosines[i] * r.rx, r.my + r.sines[i] * r.ry, z1, 0, 0, -1, 0, 0);
    }
    d3d_primitive_end();
  }
  gpu_set_texrepeat(saved);
  return undefined;
}
KTS_SCRIPT(d3d_draw_cylinder);

}  // namespace kts
