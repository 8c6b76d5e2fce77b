#pragma once
// 4 x 4 matrices of 32-bit floats in row order (element [4r + c] is row r, column c).
// Points are row vectors multiplied on the left, so the translation sits in [12] to
// [14] and a product a x b applies a first. Projections are left-handed with depth
// 0..1. Every builder writes a whole matrix into the caller's. Angles in degrees turn
// into radians with the factor 0.017453292 (MATRIX_DEG_TO_RAD).

constexpr float MATRIX_DEG_TO_RAD = 0.017453292f;

void Matrix_Identity(float out[16]);
// out = a x b; out may be a or b.
void Matrix_Multiply(float out[16], const float a[16], const float b[16]);
// The left-handed look-at view matrix from an eye towards a target, with an up vector.
void Matrix_Build_LookAt(float out[16], const float eye[3], const float target[3], const float up[3]);
// Orthographic projection; the identity when width or height is 0 or near equals far.
void Matrix_Build_Ortho(float out[16], float width, float height, float zNear, float zFar);
// Perspective projection by the size of the view plane at the near distance; the
// identity in the same cases as the orthographic one.
void Matrix_Build_Perspective(float out[16], float width, float height, float zNear, float zFar);
// Perspective projection by a vertical field of view in radians; the identity when the
// field of view or the aspect is 0 or near equals far.
void Matrix_Build_PerspectiveFov(float out[16], float fov, float aspect, float zNear, float zFar);
// Rotation about z by degrees: the point (1, 0) goes to (cos a, -sin a).
void Matrix_Build_RotationZ(float out[16], float degrees);
// out = a x b, written out element by element; the same result as Matrix_Multiply.
void Matrix_Multiply_2(float out[16], const float a[16], const float b[16]);
// out = m x diag(1, -1, 1, 1): the second column negated. Cameras hand the device
// their projection flipped this way so that room y grows downwards on the target.
void Matrix_FlipY(float out[16], const float m[16]);
// Inverts in place by cofactors; false, the matrix unchanged, when the determinant is
// exactly 0 (a determinant that is not a number is no reason to refuse).
bool Matrix_Inverse(float m[16]);
