// The older interface's world transforms, built on the matrix built-ins: each "add"
// multiplies the world matrix on the right, so what is drawn next is transformed as
// before and then by the new transformation.
#include "game/core/core.h"

namespace kts {

namespace {
// World = world x m.
void AddToWorld(const Value& m) { matrix_set(2, matrix_multiply(matrix_get(2), m)); }
}  // namespace

Value d3d_transform_set_identity() {
  KTS_FRAME(d3d_transform_set_identity);
  matrix_set(2, matrix_build_identity());
  return undefined;
}
KTS_SCRIPT(d3d_transform_set_identity);

// Empties the matrix stack; the world matrix stays as it is.
Value d3d_transform_stack_clear() {
  KTS_FRAME(d3d_transform_stack_clear);
  matrix_stack_clear();
  return undefined;
}
KTS_SCRIPT(d3d_transform_stack_clear);

Value d3d_transform_add_translation(const Value& xt, const Value& yt, const Value& zt) {
  KTS_FRAME(d3d_transform_add_translation);
  Value t = matrix_build_identity();
  t[12] = xt;
  t[13] = yt;
  t[14] = zt;
  AddToWorld(t);
  return undefined;
}
KTS_SCRIPT(d3d_transform_add_translation);

Value d3d_transform_add_rotation_x(const Value& angle) {
  KTS_FRAME(d3d_transform_add_rotation_x);
  Value c = dcos(angle);
  Value s = dsin(angle);
  Value r = matrix_build_identity();
  r[5] = c;
  r[6] = -s;
  r[9] = s;
  r[10] = c;
  AddToWorld(r);
  return undefined;
}
KTS_SCRIPT(d3d_transform_add_rotation_x);

Value d3d_transform_add_rotation_y(const Value& angle) {
  KTS_FRAME(d3d_transform_add_rotation_y);
  Value c = dcos(angle);
  Value s = dsin(angle);
  Value r = matrix_build_identity();
  r[0] = c;
  r[2] = s;
  r[8] = -s;
  r[10] = c;
  AddToWorld(r);
  return undefined;
}
KTS_SCRIPT(d3d_transform_add_rotation_y);

Value d3d_transform_add_rotation_z(const Value& angle) {
  KTS_FRAME(d3d_transform_add_rotation_z);
  Value c = dcos(angle);
  Value s = dsin(angle);
  Value r = matrix_build_identity();
  r[0] = c;
  r[1] = -s;
  r[4] = s;
  r[5] = c;
  AddToWorld(r);
  return undefined;
}
KTS_SCRIPT(d3d_transform_add_rotation_z);

// About an axis through the origin; its length does not matter. The angle is negated
// so that, with the signs below, an axis along x, y or z turns as the single-axis
// rotations do. An axis of length 0 gives a world of NaN.
Value d3d_transform_add_rotation_axis(const Value& xa, const Value& ya, const Value& za, const Value& angle) {
  KTS_FRAME(d3d_transform_add_rotation_axis);
  Value a = -real(angle);
  Value c = dcos(a);
  Value s = dsin(a);
  Value t = 1 - c;
  Value x = xa;
  Value y = ya;
  Value z = za;
  Value length = sqrt(sqr(x) + sqr(y) + sqr(z));
  x /= length;
  y /= length;
  z /= length;
  Value m;
  m[0] = t * x * x + c;
  m[1] = t * x * y + s * z;
  m[2] = t * x * z - s * y;
  m[3] = 0;
  m[4] = t * x * y - s * z;
  m[5] = t * y * y + c;
  m[6] = t * y * z + s * x;
  m[7] = 0;
  m[8] = t * x * z + s * y;
  m[9] = t * y * z - s * x;
  m[10] = t * z * z + c;
  m[11] = 0;
  m[12] = 0;
  m[13] = 0;
  m[14] = 0;
  m[15] = 1;
  AddToWorld(m);
  return undefined;
}
KTS_SCRIPT(d3d_transform_add_rotation_axis);

// Rotations about x, then y, then z; an angle of 0 costs no product.
Value d3d_transform_add_rotation_xyz(const Value& xAngle, const Value& yAngle, const Value& zAngle) {
  KTS_FRAME(d3d_transform_add_rotation_xyz);
  Value m = matrix_get(2);
  if (xAngle != 0) {
    Value c = dcos(xAngle);
    Value s = dsin(xAngle);
    Value r = matrix_build_identity();
    r[5] = c;
    r[6] = -s;
    r[9] = s;
    r[10] = c;
    m = matrix_multiply(m, r);
  }
  if (yAngle != 0) {
    Value c = dcos(yAngle);
    Value s = dsin(yAngle);
    Value r = matrix_build_identity();
    r[0] = c;
    r[2] = s;
    r[8] = -s;
    r[10] = c;
    m = matrix_multiply(m, r);
  }
  if (zAngle != 0) {
    Value c = dcos(zAngle);
    Value s = dsin(zAngle);
    Value r = matrix_build_identity();
    r[0] = c;
    r[1] = -s;
    r[4] = s;
    r[5] = c;
    m = matrix_multiply(m, r);
  }
  matrix_set(2, m);
  return undefined;
}
KTS_SCRIPT(d3d_transform_add_rotation_xyz);

}  // namespace kts
