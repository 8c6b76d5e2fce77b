#pragma once
// The five transform matrices of the device layer: view, projection and world, and the
// two derived from them on every change (world-view = world x view, world-view-projection
// = world-view x projection). Setting one flushes the vertex batch and marks the built-in
// shaders' matrix constants for sending. Game thread only.
#include <cstdint>

enum TransformMatrixIndex : int {
  MATRIX_VIEW = 0,
  MATRIX_PROJECTION = 1,
  MATRIX_WORLD = 2,
  MATRIX_WORLD_VIEW = 3,
  MATRIX_WORLD_VIEW_PROJECTION = 4,
};

struct TransformMatrices {
  float m[5][16];
  // Counts changes of the view or the projection; what is derived from the two keeps
  // the count it was made at.
  uint32_t viewProjectionVersion;
};
extern TransformMatrices g_Matrices;

// Copies matrix 0..4 out; other indices give nothing.
void GR_Matrix_Get(int index, float out[16]);
// Sets matrix 0..2 (others ignored). Nothing without a device.
void GR_Matrix_Set(int index, const float m[16]);
// Sets those given (null: unchanged) at once. Nothing without a device.
void GR_Matrix_Set_World_View_Projection(const float* world, const float* view, const float* projection);

// Back to the start: every matrix the identity.
void Matrices_ResetState();
