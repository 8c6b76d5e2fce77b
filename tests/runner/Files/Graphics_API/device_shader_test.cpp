// Game shaders' device side on the recording device: blobs read with every offset
// checked, uniforms found with or without their decoration, short-vector arrays spread
// to 16-byte rows, matrices transposed, pixel uniforms in the pixel buffers, and the
// inputs' semantics.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Shader/Shader.h"
#include "Platform/MemoryManager.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
// A blob of one constant buffer of `bufferSize` bytes holding the given uniforms.
struct BlobUniform {
  std::string name;
  int offset, size, type, columns, rows, elements;
};
std::vector<uint8_t> Blob(int bufferSize, const std::vector<BlobUniform>& uniforms, const std::string& program) {
  std::vector<uint8_t> b(52, 0);
  auto word = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto append = [&](const void* p, size_t n) {
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(&b[at], p, n);
    return uint32_t(at);
  };
  auto name = [&](const std::string& s) { return append(s.c_str(), s.size() + 1); };
  const uint32_t bufName = name("Globals");
  std::vector<uint32_t> uniformNames;
  for (const auto& u : uniforms) uniformNames.push_back(name(u.name));
  const uint32_t buffers[5] = {bufName, 0, 0, 0, uint32_t(bufferSize)};
  const uint32_t oBuffers = append(buffers, sizeof buffers);
  uint32_t oUniforms = 0;
  for (size_t i = 0; i < uniforms.size(); ++i) {
    const auto& u = uniforms[i];
    const uint32_t e[8] = {uniformNames[i], 0, uint32_t(u.offset), uint32_t(u.size), uint32_t(u.type),
                           uint32_t(u.columns), uint32_t(u.rows), uint32_t(u.elements)};
    const uint32_t at = append(e, sizeof e);
    if (i == 0) oUniforms = at;
  }
  const uint32_t oProgram = append(program.data(), program.size());
  word(4, 1);
  word(8, uint32_t(uniforms.size()));
  word(24, uint32_t(program.size()));
  word(28, oBuffers);
  word(32, oUniforms);
  word(48, oProgram);
  return b;
}

class DeviceShaderTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
  }
  void TearDown() override {
    Shader_SetCurrent(nullptr);
    display.reset();
    GraphicsWorld::TearDown();
  }
  std::unique_ptr<kwtest::RecordingDisplay> display;
};

TEST_F(DeviceShaderTest, UniformsAreWrittenAsTheProgramsReadThem) {
  const auto vs = Blob(256,
                       {{"_colours", 0, 60, 3, 3, 1, 4},
                        {"kw_Matrices", 64, 128, 5, 4, 4, 2},
                        {"plain", 192, 64, 3, 4, 4, 0}},
                       "in vec3 POSITION;\nin vec2 DEPTH;\n");
  const auto ps = Blob(16, {{"tint", 0, 16, 3, 4, 1, 0}}, "void main() {}\n");
  Shader record;
  record.name = "sh_test";
  record.vertexBlob = vs.data();
  record.vertexBlobSize = int(vs.size());
  record.pixelBlob = ps.data();
  record.pixelBlobSize = int(ps.size());
  ASSERT_TRUE(Shader_Compile(&record));
  DeviceShader* d = DeviceShader_Get(record.deviceIndex);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(record.uMatrices, 1);
  const int colours = Shader_GetUniform(&record, "colours");  // stored as "_colours"
  ASSERT_EQ(colours, 0);
  // The pixel program's buffer 0 is the shader's buffer 1.
  const int tint = Shader_GetUniform(&record, "tint");
  ASSERT_EQ(tint, 3);
  EXPECT_EQ(d->uniforms[tint].buffer, 1);
  EXPECT_EQ(Shader_GetUniform(&record, "missing"), -1);

  float values[12];
  for (int i = 0; i < 12; ++i) values[i] = float(i + 1);
  EXPECT_FALSE(Shader_SetUniformFArray(colours, 12, values));  // no current shader
  Shader_SetCurrent(&record);
  ASSERT_TRUE(Shader_SetUniformFArray(colours, 12, values));
  const float* cpu = reinterpret_cast<const float*>(d->buffers[0].data);
  for (int e = 0; e < 4; ++e)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cpu[4 * e + k], values[3 * e + k]) << e << "," << k;
  EXPECT_EQ(cpu[3], 0.0f);
  // Ten floats: the fourth element takes one.
  std::memset(d->buffers[0].data, 0, 64);
  ASSERT_TRUE(Shader_SetUniformFArray(colours, 10, values));
  EXPECT_EQ(cpu[12], 10.0f);
  EXPECT_EQ(cpu[13], 0.0f);

  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = float(i);
  ASSERT_TRUE(Shader_SetUniformMatrices(1, 1, m));
  EXPECT_EQ(cpu[16 + 1], 4.0f);  // row 0, column 1 <- row 1, column 0
  ASSERT_TRUE(Shader_SetUniformMatrices(2, 1, m));
  EXPECT_EQ(cpu[48 + 1], 1.0f);  // another type code: as it comes

  // Only what changed is sent before a draw: both buffers once (they start unsent).
  display->gpu.Clear();
  DeviceShader_ApplyConstants(d);
  DeviceShader_ApplyConstants(d);
  EXPECT_EQ(display->gpu.Count("UpdateUniformBuffer"), 2u);
  EXPECT_EQ(display->gpu.Count("BindUniformBuffer"), 4u);

  // The inputs: POSITION, and DEPTH counted as a texture coordinate. Format 24 read by a
  // program of both gives two elements.
  ASSERT_EQ(d->inputCount, 2);
  EXPECT_EQ(d->inputs[1].usage, USAGE_TEXCOORD);
  DeviceShader_GetInputLayout(d, VERTEX_FORMAT_TEXTURED);
  ASSERT_NE(display->gpu.Last("CreateInputLayout"), nullptr);
  EXPECT_EQ(display->gpu.Last("CreateInputLayout")->elements.size(), 2u);
  MemFree(record.errorText);
}

TEST_F(DeviceShaderTest, BlobsThatDoNotHoldWhatTheySayAreRefused) {
  auto good = Blob(16, {{"a", 0, 16, 3, 4, 1, 0}}, "x");
  ShaderBlobInfo info;
  ASSERT_TRUE(ShaderBlob_Parse(good.data(), int(good.size()), &info));
  ShaderBlob_Free(&info);
  for (size_t cut : {size_t(0), size_t(51), good.size() - 1}) EXPECT_FALSE(ShaderBlob_Parse(good.data(), int(cut), &info));
  auto huge = good;
  const uint32_t count = 0x7FFFFFFF;
  std::memcpy(&huge[8], &count, 4);
  EXPECT_FALSE(ShaderBlob_Parse(huge.data(), int(huge.size()), &info));
  int index = 9;
  EXPECT_EQ(Shader_UsageFromName("TEXCOORD1", &index), USAGE_TEXCOORD);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Shader_UsageFromName("color", &index), USAGE_COLOR);
  EXPECT_EQ(Shader_UsageFromName("DEPTH", &index), USAGE_TEXCOORD);
  EXPECT_EQ(index, 0);

  // One blob alone is the compiler's error text.
  const char text[] = "error: line 3";
  Shader record;
  record.vertexBlob = reinterpret_cast<const uint8_t*>(text);
  record.vertexBlobSize = int(sizeof text - 1);
  EXPECT_FALSE(Shader_Compile(&record));
  EXPECT_STREQ(record.errorText, "error: line 3");
  EXPECT_EQ(record.deviceIndex, -1);
  MemFree(record.errorText);
}

}  // namespace
