#pragma once
// The GLSL 330 sources of the built-in shader pairs. Game thread only.
//
// Vertex inputs sit at fixed locations (POSITION 0, COLOR 1, NORMAL 2, TEXCOORD 3), so
// one input layout of a built-in format serves every pair. The constant buffers are
// the uniform blocks ModelViewProjectionConstantBuffer (binding 0),
// VertexMaterialConstantBuffer (1), LightingConstantBuffer (2) and
// PixelMaterialConstantBuffer (3); matrices are the runner's row-vector ones (row_major).

enum BuiltInPair : int {
  BUILTIN_3D = 0,
  BUILTIN_LIT_3D = 1,
  BUILTIN_COLOUR = 2,
  BUILTIN_TEXTURED = 3,
  BUILTIN_PAIR_COUNT = 4,
};

const char* BuiltInShaders_VertexSource(int pair);
const char* BuiltInShaders_PixelSource(int pair);

// The signed-distance-field text shader the fonts look up by name ("__qx_sdf_shader"):
// the textured vertex shader with a pixel shader that takes coverage from the distance
// held in the texture's alpha (0.5 on the edge), smoothed over one screen pixel.
const char* BuiltInShaders_SdfVertexSource();
const char* BuiltInShaders_SdfPixelSource();
