#include "Files/Shader/Shader.h"

#include "Files/Graphics_API/VertexBatch.h"

namespace {
struct ShaderSelection {
  Shader* current = nullptr;
};
ShaderSelection s_selection;
}  // namespace

Shader* Shader_GetCurrent() { return s_selection.current; }

void Shader_SetCurrent(Shader* shader) {
  if (shader == s_selection.current) return;
  // What was batched was meant for the shader it was batched under.
  GR_Vertex_Flush();
  s_selection.current = shader;
}

void Shader_ResetState() { s_selection = ShaderSelection{}; }
