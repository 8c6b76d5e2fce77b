#pragma once
// 4 x 4 matrices of 32-bit floats in row order (element [4r + c] is row r, column c).
// Points are row vectors multiplied on the left, so the translation sits in [12] to
// [14] and a product a x b applies a first. Projections are left-handed with depth
// 0..1. Every builder writes a whole matrix into the caller's.

void Matrix_Identity(float out[16]);
// out = a x b; out may be a or b.
void Matrix_Multiply(float out[16], const float a[16], const float b[16]);
// The left-handed look-at view matrix from an eye towards a target, with an up vector.
void Matrix_Build_LookAt(float out[16], const float eye[3], const float target[3], const float up[3]);
// Orthographic projection; the identity when width or height is 0 or near equals far.
void Matrix_Build_Ortho(float out[16], float width, float height, float zNear, float zFar);
// Inverts in place by cofactors; false, the matrix unchanged, when the determinant is
// exactly 0 (a determinant that is not a number is no reason to refuse).
bool Matrix_Inverse(float m[16]);
