// The older interface's world transforms, built on the matrix built-ins: each "add"
// multiplies the world matrix on the right, so what is drawn next is transformed as
// before and then by the new transformation.
#include "game/core/core.h"

namespace kts {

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
