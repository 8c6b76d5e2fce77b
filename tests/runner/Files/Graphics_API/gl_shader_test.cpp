// A game shader on the real GL device: GLSL 330 programs from device blobs, compiled,
// applied, fed a uniform colour and drawn over the frame texture, read back exactly.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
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

class GLShaderTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
  }
  void TearDown() override {
    Shader_SetCurrent(nullptr);
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
};

TEST_F(GLShaderTest, AUniformColourShaderPaintsWhatItIsGiven) {
  const std::vector<uint8_t> vs = fxtest::Blob(
      "#version 330 core\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION.xy, 0.0, 1.0); }\n", {});
  // One 16-byte constant buffer "Globals" holding the vec4 "tint".
  const std::vector<uint8_t> ps = fxtest::Blob(
      "#version 330 core\nlayout(std140) uniform Globals { vec4 tint; };\nout vec4 colour;\n"
      "void main() { colour = tint; }\n",
      {{"tint", 4}});
  Shader record;
  record.name = "sh_tint";
  record.vertexBlob = vs.data();
  record.vertexBlobSize = int(vs.size());
  record.pixelBlob = ps.data();
  record.pixelBlobSize = int(ps.size());
  ASSERT_TRUE(Shader_Compile(&record)) << (record.errorText ? record.errorText : "");

  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  GR_Clear(0xFF000000u, 1.0f, 0, 3);
  Shader_SetCurrent(&record);
  const int tint = Shader_GetUniform(&record, "tint");
  ASSERT_GE(tint, 0);
  const double colour[4] = {0.2, 0.6, 1.0, 1.0};
  ASSERT_TRUE(Shader_SetUniformFloats(tint, 4, colour));
  // One triangle over the whole target, in clip space.
  float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3));
  ASSERT_NE(v, nullptr);
  const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
  const uint32_t white = 0xFFFFFFFFu;
  for (int i = 0; i < 3; ++i) {
    v[4 * i] = corners[i][0];
    v[4 * i + 1] = corners[i][1];
    v[4 * i + 2] = 0;
    std::memcpy(&v[4 * i + 3], &white, 4);
  }
  GR_Vertex_Flush();
  int format = 0;
  uint8_t* frame = GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
  ASSERT_NE(frame, nullptr);
  for (const auto& [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {W / 2, H / 2}}) {
    const uint8_t* px = frame + 4 * (y * W + x);
    EXPECT_EQ(int(px[0]), 51) << x << "," << y;
    EXPECT_EQ(int(px[1]), 153) << x << "," << y;
    EXPECT_EQ(int(px[2]), 255) << x << "," << y;
  }
  MemFree(frame);
}

}  // namespace
