#include "Files/Shader/Shader.h"
#include "Files/Graphics_API/Matrices.h"

#include <cstring>

#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"

TransformMatrices g_Matrices = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                 {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                                0};

namespace {
void Derive(bool worldView) {
  TransformMatrices& t = g_Matrices;
  if (worldView) Matrix_Multiply(t.m[MATRIX_WORLD_VIEW], t.m[MATRIX_WORLD], t.m[MATRIX_VIEW]);
  Matrix_Multiply(t.m[MATRIX_WORLD_VIEW_PROJECTION], t.m[MATRIX_WORLD_VIEW], t.m[MATRIX_PROJECTION]);
  // A selected user shader takes the matrices when it is applied (shaders come later);
  // the built-in ones read them from their constant buffer.
  g_StateManagerM.MarkDirty(SM_DIRTY_MATRICES);
}
}  // namespace

void GR_Matrix_Get(int index, float out[16]) {
  if (unsigned(index) > 4u) return;
  std::memcpy(out, g_Matrices.m[index], 16 * sizeof(float));
}

void GR_Matrix_Set(int index, const float m[16]) {
  if (unsigned(index) > 2u || !Display_HasDevice()) return;
  GR_Vertex_Flush();
  std::memcpy(g_Matrices.m[index], m, 16 * sizeof(float));
  Derive(true);
  if (index == MATRIX_VIEW || index == MATRIX_PROJECTION) ++g_Matrices.viewProjectionVersion;
  Shader_RefreshMatrices();
}

void GR_Matrix_Set_World_View_Projection(const float* world, const float* view, const float* projection) {
  if (!Display_HasDevice()) return;
  GR_Vertex_Flush();
  TransformMatrices& t = g_Matrices;
  if (view) std::memcpy(t.m[MATRIX_VIEW], view, 16 * sizeof(float));
  if (projection) std::memcpy(t.m[MATRIX_PROJECTION], projection, 16 * sizeof(float));
  if (world) std::memcpy(t.m[MATRIX_WORLD], world, 16 * sizeof(float));
  if (view || projection) ++t.viewProjectionVersion;
  Derive(world || view);
  Shader_RefreshMatrices();
}

void Matrices_ResetState() {
  for (float* m : g_Matrices.m) Matrix_Identity(m);
  g_Matrices.viewProjectionVersion = 0;
}
