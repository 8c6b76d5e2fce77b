// Game shaders: the SHDR chunk as the writer makes it (holes, lone error texts, GLSL in
// a source slot, damaged entries), the requested and applied shader, and the uniform
// built-ins' argument checks.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Shader/Shader.h"
#include "runner/Files/Graphics/CameraWorld.h"
#include "runner/Files/Graphics/ShaderBlob.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {
using camtest::CameraWorld;
using camtest::Real;

const char* const kVertexGlsl = "#version 330 core\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 1.0); }\n";
const char* const kPixelGlsl = "#version 330 core\nuniform vec4 tint;\nout vec4 c;\nvoid main() { c = tint; }\n";

gamedata::ShaderEntry Good(const char* name) {
  gamedata::ShaderEntry e;
  e.name = name;
  e.sources[4] = std::string(kVertexGlsl) + kPixelGlsl;
  // Each with one 16-byte constant buffer holding the vec4 uniform "tint".
  e.vertexBlob = fxtest::Blob(kVertexGlsl, {{"tint", 4}});
  e.pixelBlob = fxtest::Blob(kPixelGlsl, {{"tint", 4}});
  e.attributes = {"in_Position"};
  return e;
}

class ShaderTest : public CameraWorld {
 protected:
  ShaderTest() { Shader_RegisterFunctions(); }
  ~ShaderTest() override {
    Shader_FreeAll();
    Buffer_FreeAll();
  }
  bool Load(std::vector<gamedata::ShaderEntry> shaders, bool damage = false) {
    gamedata::GameData g;
    g.shaders = std::move(shaders);
    file = gamedata::Write(g);
    uint32_t size = 0;
    const uint32_t at = gamedata::FindChunk(file, "SHDR", &size);
    // The entry starts 8 bytes before the end: its words run past the file.
    if (damage) gamedata::PutU32(file, at + 4, uint32_t(file.size() - 8));
    reader = GameFileReader(file.data(), uint32_t(file.size()));
    GameFileChunk chunk{0, at, size, &reader};
    return SHDR_Load(chunk);
  }
  // A string value, kept alive by the world.
  RValue Text(const char* text) {
    m_kept.emplace_back();
    RValue_InitUndefined(&m_kept.back());
    RValue_SetStringCopy(&m_kept.back(), text);
    return m_kept.back();
  }
  std::vector<uint8_t> file;
  GameFileReader reader;
};

TEST_F(ShaderTest, TheChunkKeepsPositionsAcrossHolesAndLoneBlobsAreErrors) {
  gamedata::ShaderEntry hole = Good("sh_hole");
  hole.present = false;
  gamedata::ShaderEntry broken;
  broken.name = "sh_broken";
  const std::string why = "error: no such function";
  broken.pixelBlob.assign(why.begin(), why.end());
  broken.pixelBlob.push_back(0);
  ASSERT_TRUE(Load({Good("sh_grey"), hole, broken, Good("sh_tint")}));

  EXPECT_EQ(Shader_Count(), 3);
  EXPECT_EQ(Shader_FindIndex("sh_broken"), 1) << "the hole takes no position";
  EXPECT_EQ(Shader_FindIndex("sh_tint"), 2);
  EXPECT_STREQ(Shader_GetName(7), "<undefined>");
  EXPECT_NE(std::string(Shader_Get(0)->otherSources[4]).find("#version 330"), std::string::npos);
  EXPECT_STREQ(Shader_Get(0)->attributeNames[0], "in_Position");

  EXPECT_TRUE(Call("shader_is_compiled", {Real(0)}).val);
  EXPECT_FALSE(Call("shader_is_compiled", {Real(1)}).val);
  EXPECT_STREQ(Shader_Get(1)->errorText, why.c_str());
  EXPECT_EQ(Shader_Get(1)->errorStage, 1);
  EXPECT_EQ(Error("shader_is_compiled", {Real(3)}), "Illegal shader handle");
  EXPECT_EQ(Error("shader_get_name", {Real(-1)}), "Illegal shader index -1");
  EXPECT_TRUE(Call("shaders_are_supported", {}).val);
  EXPECT_EQ(Number("shader_get_uniform", {Real(2), Real(0)}), -1);
}

TEST_F(ShaderTest, AnEntryOutsideTheFileIsADamagedFile) {
  const std::string message = kwtest::RaisedMessage([&] { EXPECT_FALSE(Load({Good("sh_grey")}, true)); });
  EXPECT_NE(message.find("shader 0 does not fit the file"), std::string::npos) << message;
  EXPECT_EQ(Shader_Count(), 0);
}

TEST_F(ShaderTest, SelectionRequestsAppliesAndSkipsWhatIsAlreadyApplied) {
  ASSERT_TRUE(Load({Good("sh_a"), Good("sh_b"), Good("sh_c"), Good("sh_d")}));
  Call("shader_set", {Real(3)});
  EXPECT_EQ(Number("shader_current", {}), 3);
  EXPECT_EQ(Shader_GetCurrent(), Shader_Get(3));

  // Setting the applied shader again flushes nothing.
  void* v = GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3);
  ASSERT_NE(v, nullptr);
  std::memset(v, 0, 48);
  display.gpu.Clear();
  Call("shader_set", {Real(3)});
  EXPECT_TRUE(display.gpu.Draws().empty());
  Call("shader_set", {Real(-1)});
  EXPECT_EQ(display.gpu.Draws().size(), 1u) << "what was batched drew under the old shader";
  EXPECT_EQ(Shader_GetCurrent(), nullptr);

  Call("shader_set", {Real(1)});
  Call("shader_reset", {Real(0)});
  EXPECT_EQ(Number("shader_current", {}), -1);
  EXPECT_EQ(Error("shader_set", {Real(9)}), "Illegal shader handle");
}

TEST_F(ShaderTest, AShaderThatFailedToLoadRaisesItsTextAndDrawsNothing) {
  gamedata::ShaderEntry broken;
  broken.name = "sh_broken";
  broken.vertexBlob = {'b', 'a', 'd', 0};
  ASSERT_TRUE(Load({broken}));
  EXPECT_EQ(Error("shader_set", {Real(0)}), "bad");
  EXPECT_EQ(Shader_GetCurrent(), Shader_Get(0));
  display.gpu.Clear();
  void* v = GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3);
  ASSERT_NE(v, nullptr);
  std::memset(v, 0, 48);
  GR_Vertex_Flush();
  EXPECT_TRUE(display.gpu.Draws().empty());
  Shader_SetCurrent(nullptr);
}

TEST_F(ShaderTest, UniformArgumentsAreCheckedBeforeTheyAreRead) {
  ASSERT_TRUE(Load({Good("sh_a")}));
  Call("shader_set", {Real(0)});
  const double tint = Number("shader_get_uniform", {Real(0), Text("tint")});
  ASSERT_GE(tint, 0);
  DeviceShader* d = DeviceShader_Get(Shader_Get(0)->deviceIndex);
  ASSERT_NE(d, nullptr);
  const float* stored = reinterpret_cast<const float*>(d->uniforms[int(tint)].data);
  Call("shader_set_uniform_f", {Real(tint), Real(1), Real(2)});
  EXPECT_EQ(std::vector<float>(stored, stored + 4), (std::vector<float>{1, 2, 0, 0})) << "two components";
  Call("shader_set_uniform_f", {Real(tint)});
  EXPECT_EQ(std::vector<float>(stored, stored + 4), (std::vector<float>{1, 2, 0, 0})) << "none";
  Call("shader_set_uniform_f_array", {Real(tint), Array({5, 6, 7, 8})});
  EXPECT_EQ(std::vector<float>(stored, stored + 4), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(Error("shader_set_uniform_f_array", {Real(0), Array({})}), "Illegal array count");
  EXPECT_EQ(Error("shader_set_uniform_f_array", {Real(0), Real(3)}), "Illegal argument type");
  EXPECT_EQ(Error("shader_set_uniform_matrix_array", {Real(0), Array(std::vector<double>(15, 1))}),
            "Illegal array count");
  const int b = Buffer_Create(12, BUFFER_FIXED, 1);
  EXPECT_EQ(Error("shader_set_uniform_f_buffer", {Real(0), Real(b), Real(0), Real(4)}),
            "Illegal Buffer Count 4. Trying to read outside of the buffer.");
  EXPECT_EQ(Error("shader_set_uniform_f_buffer", {Real(0), Real(b), Real(-4), Real(1)}), "Illegal Buffer Offset -4");
  EXPECT_EQ(Error("shader_set_uniform_f_buffer", {Real(0), Real(99), Real(0), Real(1)}), "Illegal Buffer Index 99");
  // A missing uniform costs nothing.
  Call("shader_set_uniform_f", {Real(-1), Real(1), Real(2)});
  Call("shader_set_uniform_f_buffer", {Real(-1), Real(b), Real(0), Real(3)});
  Shader_SetCurrent(nullptr);
}

}  // namespace
