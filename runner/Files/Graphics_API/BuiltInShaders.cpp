#include "Files/Graphics_API/BuiltInShaders.h"

namespace {
#define KW_GLSL_HEADER "#version 330 core\n"

#define KW_VERTEX_BLOCKS                                                                      \
  "layout(std140, row_major) uniform ModelViewProjectionConstantBuffer {\n"                  \
  "  mat4 worldmat;\n  mat4 worldviewmat;\n  mat4 worldviewprojmat;\n} mvp;\n"                 \
  "layout(std140) uniform VertexMaterialConstantBuffer {\n"                                   \
  "  bool lightingenable;\n  bool fogenable;\n  float fogstart;\n  float rcpfogrange;\n} vmat;\n" \
  "float FogFactor(vec4 p) {\n"                                                               \
  "  return vmat.fogenable ? ((p * mvp.worldviewmat).z - vmat.fogstart) * vmat.rcpfogrange : 0.0;\n" \
  "}\n"

// The pixel material's fog colour is three floats straight after the flag, as the
// buffer is laid out; std140 would put a vec3 on the next 16 bytes.
#define KW_PIXEL_BLOCK                                                                         \
  "layout(std140) uniform PixelMaterialConstantBuffer {\n"                                    \
  "  bool fogenable;\n  float fogcol_r;\n  float fogcol_g;\n  float fogcol_b;\n"               \
  "  bool alphatestenable;\n  float alpharef;\n  vec2 pad;\n} pmat;\n"                          \
  "vec4 Finish(vec4 c, float fog) {\n"                                                        \
  "  if (pmat.alphatestenable && pmat.alpharef >= c.a) discard;\n"                             \
  "  if (pmat.fogenable) {\n"                                                                 \
  "    float f = clamp(fog, 0.0, 1.0);\n"                                                      \
  "    c.rgb = c.rgb + f * (vec3(pmat.fogcol_r, pmat.fogcol_g, pmat.fogcol_b) - c.rgb);\n"     \
  "  }\n"                                                                                     \
  "  return c;\n"                                                                             \
  "}\n"

const char kColourVertex[] = KW_GLSL_HEADER KW_VERTEX_BLOCKS
    "layout(location = 0) in vec3 POSITION;\n"
    "layout(location = 1) in vec4 COLOR;\n"
    "out vec4 v_colour;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(POSITION, 1.0);\n"
    "  gl_Position = p * mvp.worldviewprojmat;\n"
    "  v_fog = FogFactor(p);\n"
    "  v_colour = COLOR;\n"
    "}\n";

const char kTexturedVertex[] = KW_GLSL_HEADER KW_VERTEX_BLOCKS
    "layout(location = 0) in vec3 POSITION;\n"
    "layout(location = 1) in vec4 COLOR;\n"
    "layout(location = 3) in vec2 TEXCOORD;\n"
    "out vec4 v_colour;\n"
    "out float v_fog;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec4 p = vec4(POSITION, 1.0);\n"
    "  gl_Position = p * mvp.worldviewprojmat;\n"
    "  v_fog = FogFactor(p);\n"
    "  v_colour = COLOR;\n"
    "  v_uv = TEXCOORD;\n"
    "}\n";

// The normal is declared, as the 3D format has one, but this pair does not light.
const char k3DVertex[] = KW_GLSL_HEADER KW_VERTEX_BLOCKS
    "layout(location = 0) in vec3 POSITION;\n"
    "layout(location = 1) in vec4 COLOR;\n"
    "layout(location = 2) in vec3 NORMAL;\n"
    "layout(location = 3) in vec2 TEXCOORD;\n"
    "out vec4 v_colour;\n"
    "out float v_fog;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec4 p = vec4(POSITION, 1.0);\n"
    "  gl_Position = p * mvp.worldviewprojmat;\n"
    "  v_fog = FogFactor(p);\n"
    "  v_colour = COLOR;\n"
    "  v_uv = TEXCOORD;\n"
    "}\n";

const char kLit3DVertex[] = KW_GLSL_HEADER KW_VERTEX_BLOCKS
    "struct Light {\n  vec4 posrange;\n  vec4 colour;\n};\n"
    "layout(std140) uniform LightingConstantBuffer {\n"
    "  vec4 ambientcol;\n  Light m_dirlights[8];\n  Light m_pointlights[8];\n} lights;\n"
    "layout(location = 0) in vec3 POSITION;\n"
    "layout(location = 1) in vec4 COLOR;\n"
    "layout(location = 2) in vec3 NORMAL;\n"
    "layout(location = 3) in vec2 TEXCOORD;\n"
    "out vec4 v_colour;\n"
    "out float v_fog;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec4 p = vec4(POSITION, 1.0);\n"
    "  gl_Position = p * mvp.worldviewprojmat;\n"
    "  v_fog = FogFactor(p);\n"
    "  v_uv = TEXCOORD;\n"
    "  if (!vmat.lightingenable) {\n"
    "    v_colour = COLOR;\n"
    "    return;\n"
    "  }\n"
    "  vec3 N = normalize(NORMAL * mat3(mvp.worldmat));\n"
    "  vec3 P = (p * mvp.worldmat).xyz;\n"
    "  vec3 sum = vec3(0.0);\n"
    "  for (int i = 0; i < 8; ++i)\n"
    "    sum += max(0.0, dot(-N, lights.m_dirlights[i].posrange.xyz)) * lights.m_dirlights[i].colour.rgb;\n"
    "  for (int i = 0; i < 8; ++i) {\n"
    "    vec3 d = P - lights.m_pointlights[i].posrange.xyz;\n"
    "    float D = length(d);\n"
    "    if (D > 0.0 && D < lights.m_pointlights[i].posrange.w)\n"
    "      sum += max(0.0, dot(-N, d / D)) * lights.m_pointlights[i].colour.rgb;\n"
    "  }\n"
    "  v_colour = vec4(min(sum * COLOR.rgb + lights.ambientcol.rgb, vec3(1.0)), COLOR.a);\n"
    "}\n";

const char kColourPixel[] = KW_GLSL_HEADER KW_PIXEL_BLOCK
    "in vec4 v_colour;\n"
    "in float v_fog;\n"
    "out vec4 o_colour;\n"
    "void main() { o_colour = Finish(v_colour, v_fog); }\n";

const char kTexturedPixel[] = KW_GLSL_HEADER KW_PIXEL_BLOCK
    "uniform sampler2D simpleTexture;\n"
    "in vec4 v_colour;\n"
    "in float v_fog;\n"
    "in vec2 v_uv;\n"
    "out vec4 o_colour;\n"
    "void main() { o_colour = Finish(texture(simpleTexture, v_uv) * v_colour, v_fog); }\n";

const char kSdfPixel[] = KW_GLSL_HEADER KW_PIXEL_BLOCK
    "uniform sampler2D simpleTexture;\n"
    "in vec4 v_colour;\n"
    "in float v_fog;\n"
    "in vec2 v_uv;\n"
    "out vec4 o_colour;\n"
    "void main() {\n"
    "  float d = texture(simpleTexture, v_uv).a;\n"
    "  float w = max(fwidth(d), 1.0 / 255.0);\n"
    "  float coverage = smoothstep(0.5 - w, 0.5 + w, d);\n"
    "  o_colour = Finish(vec4(v_colour.rgb, v_colour.a * coverage), v_fog);\n"
    "}\n";
}  // namespace

const char* BuiltInShaders_VertexSource(int pair) {
  switch (pair) {
    case BUILTIN_3D:
      return k3DVertex;
    case BUILTIN_LIT_3D:
      return kLit3DVertex;
    case BUILTIN_COLOUR:
      return kColourVertex;
    default:
      return kTexturedVertex;
  }
}

const char* BuiltInShaders_PixelSource(int pair) { return pair == BUILTIN_COLOUR ? kColourPixel : kTexturedPixel; }

const char* BuiltInShaders_SdfVertexSource() { return kTexturedVertex; }
const char* BuiltInShaders_SdfPixelSource() { return kSdfPixel; }
