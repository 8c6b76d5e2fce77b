#include "Files/Graphics/Matrix.h"

#include <cmath>
#include <cstring>

namespace {
void Normalise(float v[3]) {
  const float k = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  v[0] *= k;
  v[1] *= k;
  v[2] *= k;
}

void Cross(float out[3], const float a[3], const float b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

void Matrix_Identity(float out[16]) {
  std::memset(out, 0, 16 * sizeof(float));
  out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void Matrix_Multiply(float out[16], const float a[16], const float b[16]) {
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0.0f;
      for (int j = 0; j < 4; ++j) sum += a[4 * row + j] * b[4 * j + col];
      r[4 * row + col] = sum;
    }
  std::memcpy(out, r, sizeof r);
}

void Matrix_Build_LookAt(float out[16], const float eye[3], const float target[3], const float up[3]) {
  float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  Normalise(z);
  float u[3] = {up[0], up[1], up[2]};
  Normalise(u);
  float x[3], y[3];
  Cross(x, u, z);
  Normalise(x);
  Cross(y, z, x);
  Normalise(y);
  const float m[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                       -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
  std::memcpy(out, m, sizeof m);
}

void Matrix_Build_Ortho(float out[16], float width, float height, float zNear, float zFar) {
  Matrix_Identity(out);
  if (width == 0.0f || height == 0.0f || zNear == zFar) return;
  out[0] = 2.0f / width;
  out[5] = 2.0f / height;
  out[10] = 1.0f / (zFar - zNear);
  out[14] = zNear / (zNear - zFar);
}

void Matrix_Build_Perspective(float out[16], float width, float height, float zNear, float zFar) {
  Matrix_Identity(out);
  if (width == 0.0f || height == 0.0f || zNear == zFar) return;
  out[0] = 2.0f * zNear / width;
  out[5] = 2.0f * zNear / height;
  out[10] = zFar / (zFar - zNear);
  out[11] = 1.0f;
  out[14] = -zNear * zFar / (zFar - zNear);
  out[15] = 0.0f;
}

void Matrix_Build_PerspectiveFov(float out[16], float fov, float aspect, float zNear, float zFar) {
  Matrix_Identity(out);
  if (fov == 0.0f || aspect == 0.0f || zNear == zFar) return;
  const float s = 1.0f / std::tan(fov * 0.5f);
  out[0] = s / aspect;
  out[5] = s;
  out[10] = zFar / (zFar - zNear);
  out[11] = 1.0f;
  out[14] = -zNear * zFar / (zFar - zNear);
  out[15] = 0.0f;
}

void Matrix_Build_RotationZ(float out[16], float degrees) {
  const float a = degrees * MATRIX_DEG_TO_RAD;
  const float c = std::cos(a), s = std::sin(a);
  Matrix_Identity(out);
  out[0] = c;
  out[1] = -s;
  out[4] = s;
  out[5] = c;
}

void Matrix_Multiply_2(float out[16], const float a[16], const float b[16]) {
  // The sums run in the same order as Matrix_Multiply's, so the two agree.
  float r[16];
  for (int row = 0; row < 4; ++row) {
    const float* ar = a + 4 * row;
    r[4 * row + 0] = ar[0] * b[0] + ar[1] * b[4] + ar[2] * b[8] + ar[3] * b[12];
    r[4 * row + 1] = ar[0] * b[1] + ar[1] * b[5] + ar[2] * b[9] + ar[3] * b[13];
    r[4 * row + 2] = ar[0] * b[2] + ar[1] * b[6] + ar[2] * b[10] + ar[3] * b[14];
    r[4 * row + 3] = ar[0] * b[3] + ar[1] * b[7] + ar[2] * b[11] + ar[3] * b[15];
  }
  std::memcpy(out, r, sizeof r);
}

void Matrix_FlipY(float out[16], const float m[16]) {
  std::memcpy(out, m, 16 * sizeof(float));
  for (int r = 0; r < 4; ++r) out[4 * r + 1] = -out[4 * r + 1];
}

bool Matrix_Inverse(float m[16]) {
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The first row against its cofactors (the adjugate's first column).
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0f) return false;
  const float k = 1.0f / det;
  for (int i = 0; i < 16; ++i) m[i] = inv[i] * k;
  return true;
}
