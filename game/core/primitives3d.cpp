// The older interface's immediate-mode 3D primitives on one shared vertex buffer: begin
// a primitive, add vertices one by one, end it. Ending submits the buffer at once, so
// the next begin may write it again; the buffer keeps the largest size it grew to.
#include "game/core/core.h"

namespace kts {

// The legacy 3D globals, and the buffer and format every primitive is written with:
// position, normal, colour and texture coordinate, 36 bytes a vertex.
Value compat_init_d3d() {
  KTS_FRAME_NAMED("__init_d3d");
  global::compat_d3d = false;
  global::compat_d3dDepth = 0;
  global::compat_d3dCamera = camera_create();
  global::compat_d3dPrimKind = -1;
  global::compat_d3dPrimTex = -1;
  global::compat_d3dPrimBuffer = vertex_create_buffer();
  vertex_format_begin();
  vertex_format_add_position_3d();
  vertex_format_add_normal();
  vertex_format_add_colour();
  vertex_format_add_texcoord();
  global::compat_d3dPrimVF = vertex_format_end();
  Value message = array_create(1);
  message[0] = false;
  global::compat_d3dDeprecatedMessage = message;
  return undefined;
}
KTS_SCRIPT_NAMED(compat_init_d3d, "__init_d3d");

Value d3d_primitive_begin(const Value& kind) {
  KTS_FRAME(d3d_primitive_begin);
  if (global::compat_d3dPrimKind != -1) {
    show_debug_message("ERROR : cannot begin a primitive before end called on previous");
  }
  global::compat_d3dPrimKind = kind;
  global::compat_d3dPrimTex = -1;
  vertex_begin(global::compat_d3dPrimBuffer, global::compat_d3dPrimVF);
  return undefined;
}
KTS_SCRIPT(d3d_primitive_begin);

// Records the texture's region on its page: texture coordinates of the vertices are
// given in units of that region.
Value d3d_primitive_begin_texture(const Value& kind, const Value& texture) {
  KTS_FRAME(d3d_primitive_begin_texture);
  if (global::compat_d3dPrimKind != -1) {
    show_debug_message("ERROR : cannot begin a primitive before end called on previous");
  }
  global::compat_d3dPrimKind = kind;
  global::compat_d3dPrimTex = texture;
  Value uvs = texture_get_uvs(global::compat_d3dPrimTex);
  global::compat_d3dPrimTexX = uvs[0];
  global::compat_d3dPrimTexY = uvs[1];
  global::compat_d3dPrimTexW = uvs[2] - uvs[0];
  global::compat_d3dPrimTexH = uvs[3] - uvs[1];
  vertex_begin(global::compat_d3dPrimBuffer, global::compat_d3dPrimVF);
  return undefined;
}
KTS_SCRIPT(d3d_primitive_begin_texture);

// The vertex calls write only while a primitive is open: the buffer is being written
// then and only then.
Value d3d_vertex_colour(const Value& x, const Value& y, const Value& z, const Value& colour, const Value& alpha) {
  KTS_FRAME(d3d_vertex_colour);
  if (global::compat_d3dPrimKind == -1) return undefined;
  vertex_position_3d(global::compat_d3dPrimBuffer, x, y, z);
  vertex_normal(global::compat_d3dPrimBuffer, 0, 0, 0);
  vertex_colour(global::compat_d3dPrimBuffer, colour, alpha);
  vertex_texcoord(global::compat_d3dPrimBuffer, 0, 0);
  return undefined;
}
KTS_SCRIPT(d3d_vertex_colour);

Value d3d_vertex_normal_texture(const Value& x, const Value& y, const Value& z, const Value& nx, const Value& ny,
                                const Value& nz, const Value& xtex, const Value& ytex) {
  KTS_FRAME(d3d_vertex_normal_texture);
  if (global::compat_d3dPrimKind == -1) return undefined;
  vertex_position_3d(global::compat_d3dPrimBuffer, x, y, z);
  vertex_normal(global::compat_d3dPrimBuffer, nx, ny, nz);
  vertex_colour(global::compat_d3dPrimBuffer, draw_get_colour(), draw_get_alpha());
  Value u = global::compat_d3dPrimTexX + xtex * global::compat_d3dPrimTexW;
  Value v = global::compat_d3dPrimTexY + ytex * global::compat_d3dPrimTexH;
  vertex_texcoord(global::compat_d3dPrimBuffer, u, v);
  return undefined;
}
KTS_SCRIPT(d3d_vertex_normal_texture);

Value d3d_primitive_end() {
  KTS_FRAME(d3d_primitive_end);
  if (global::compat_d3dPrimKind != -1) {
    vertex_end(global::compat_d3dPrimBuffer);
    vertex_submit(global::compat_d3dPrimBuffer, global::compat_d3dPrimKind, global::compat_d3dPrimTex);
    global::compat_d3dPrimKind = -1;
  } else {
    show_debug_message("d3d_primitive_end :: with no d3d_primitive_begin ");
  }
  return undefined;
}
KTS_SCRIPT(d3d_primitive_end);

}  // namespace kts
