// A filter on the real GL device: a GLSL 330 shader that inverts what it samples, run
// in full mode over a surface that is the current target; the surface is read back.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Graphics/FilterHost.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Shader/Shader.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics/ShaderBlob.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
constexpr int W = 32, H = 24;

class GLFilterTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    GC_CreateGlobals();
  }
  void TearDown() override {
    Shader_SetCurrent(nullptr);
    while (GR_Surface_Get_StackDepth() > 0) GR_Surface_Pop();
    GR_Surface_FreeAll();
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
  std::vector<uint8_t> Pixels(int surface) {
    uint8_t* p = GR_Texture_Read_Rect(GR_Texture_Get_Device(GR_Surface_Get_Texture(surface)), 0, 0, W, H);
    std::vector<uint8_t> out;
    if (p) out.assign(p, p + 4 * W * H);
    MemFree(p);
    return out;
  }
};

TEST_F(GLFilterTest, AFullFilterReplacesTheTargetWithItsShadersImage) {
  const std::vector<uint8_t> vs = fxtest::Blob(
      "#version 330 core\nin vec3 POSITION;\nin vec2 TEXCOORD;\nout vec2 v_uv;\n"
      "void main() { v_uv = TEXCOORD; gl_Position = vec4(POSITION.xy, 0.0, 1.0); }\n",
      {});
  // Inverted colour when it was given the target's size; magenta otherwise.
  const std::vector<uint8_t> ps = fxtest::Blob(
      "#version 330 core\nlayout(std140) uniform Globals { vec2 kw_pSurfaceDimensions; };\n"
      "uniform sampler2D kw_BaseTexture;\nin vec2 v_uv;\nout vec4 colour;\n"
      "void main() {\n  vec4 t = texture(kw_BaseTexture, v_uv);\n"
      "  colour = kw_pSurfaceDimensions == vec2(32.0, 24.0) ? vec4(1.0 - t.rgb, 1.0) : vec4(1.0, 0.0, 1.0, 1.0);\n}\n",
      {{"kw_pSurfaceDimensions", 2}}, {"kw_BaseTexture"});
  Shader record;
  record.name = "sh_invert";
  record.vertexBlob = vs.data();
  record.vertexBlobSize = int(vs.size());
  record.pixelBlob = ps.data();
  record.pixelBlobSize = int(ps.size());
  ASSERT_TRUE(Shader_Compile(&record)) << (record.errorText ? record.errorText : "");
  EffectInfo info;
  FilterHost* host = new FilterHost(&record, &info);
  GCRootScope root(host);
  ASSERT_GE(host->m_builtin[2], 0) << "kw_pSurfaceDimensions";

  ASSERT_TRUE(Graphics_StartFrame());
  const int surface = GR_Surface_Create(W, H, -1, 6);
  ASSERT_GE(surface, 0);
  ASSERT_TRUE(GR_Surface_Set_Target(0, surface));
  GR_Clear(0xFF2060A0u, 1.0f, 0, 3);
  GR_Vertex_Flush();
  const std::vector<uint8_t> before = Pixels(surface);
  ASSERT_EQ(before.size(), size_t(4 * W * H));

  g_Error.eventType = 8;
  g_Error.eventSubtype = 0;
  host->LayerEnd();
  g_Error.eventType = 0;
  EXPECT_EQ(GR_Surface_Get_Target(), surface);
  EXPECT_EQ(Shader_GetCurrent(), nullptr);

  const std::vector<uint8_t> after = Pixels(surface);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {W / 2, H / 2}}) {
    const size_t at = size_t(4 * (y * W + x));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(int(after[at + c]), 255 - int(before[at + c])) << x << "," << y << " " << c;
    EXPECT_EQ(int(after[at + 3]), 255);
  }
  GR_Surface_Pop();
  Shader_SetCurrent(nullptr);
}

}  // namespace
