// The older interface's 3D mode switch, fog and camera projections, on the GPU-state,
// matrix and camera built-ins.
#include "game/core/core.h"

namespace kts {

// Both answer the mode before, so a caller can put it back.
Value d3d_start() {
  KTS_FRAME(d3d_start);
  Value was = global::compat_d3d;
  global::compat_d3d = true;
  gpu_set_ztestenable(true);
  gpu_set_zwriteenable(true);
  return was;
}
KTS_SCRIPT(d3d_start);

Value d3d_end() {
  KTS_FRAME(d3d_end);
  Value was = global::compat_d3d;
  global::compat_d3d = false;
  gpu_set_ztestenable(false);
  gpu_set_zwriteenable(false);
  return was;
}
KTS_SCRIPT(d3d_end);

// With an end not beyond the start every pixel drawn takes the fog colour at its own
// alpha: the game draws one-colour silhouettes that way.
Value d3d_set_fog(const Value& enable, const Value& colour, const Value& start, const Value& end) {
  KTS_FRAME(d3d_set_fog);
  gpu_set_fog(enable, colour, start, end);
  return undefined;
}
KTS_SCRIPT(d3d_set_fog);

// A perspective camera on the active camera. The angle and aspect go in negated: the
// horizontal scale comes out as for the positive values and the vertical axis mirrored,
// as room coordinates have y growing downwards.
Value d3d_set_projection_ext(const Value& xfrom, const Value& yfrom, const Value& zfrom, const Value& xto,
                             const Value& yto, const Value& zto, const Value& xup, const Value& yup, const Value& zup,
                             const Value& angle, const Value& aspect, const Value& znear, const Value& zfar) {
  KTS_FRAME(d3d_set_projection_ext);
  Value view = matrix_build_lookat(xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup);
  Value fov = -real(angle);
  Value ratio = -real(aspect);
  Value projection = matrix_build_projection_perspective_fov(fov, ratio, znear, zfar);
  camera_set_view_mat(camera_get_active(), view);
  camera_set_proj_mat(camera_get_active(), projection);
  camera_apply(camera_get_active());
  return undefined;
}
KTS_SCRIPT(d3d_set_projection_ext);

// A flat camera over the room rectangle, seen from 16000 units in front of its centre,
// the up vector turned by the angle.
Value d3d_set_projection_ortho(const Value& x, const Value& y, const Value& w, const Value& h, const Value& angle) {
  KTS_FRAME(d3d_set_projection_ortho);
  Value turn = -real(angle);
  Value view = matrix_build_lookat(x + w / 2, y + h / 2, -16000, x + w / 2, y + h / 2, 0, dsin(turn), dcos(turn), 0);
  Value projection = matrix_build_projection_ortho(w, h, 1, 32000);
  camera_set_view_mat(camera_get_active(), view);
  camera_set_proj_mat(camera_get_active(), projection);
  camera_apply(camera_get_active());
  return undefined;
}
KTS_SCRIPT(d3d_set_projection_ortho);

}  // namespace kts
