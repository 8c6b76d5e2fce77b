// Filters around a layer on the recording device: the full pass over the current
// target with its built-in uniforms, the single-layer pass through a pooled surface,
// and the times at which they do nothing.
#include <string>
#include <vector>

#include "EffectWorld.h"
#include "Files/Graphics/FilterHost.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/FakeSprites.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Room/RoomDraw.h"

namespace fxtest {
namespace {

class FilterTest : public EffectWorld {
 protected:
  FilterTest() {
    EXPECT_TRUE(LoadShaders({FilterShader("dim_shader", {{"kw_pSurfaceDimensions", 2},
                                                         {"kw_pSurfaceTexelSize", 2},
                                                         {"kw_pPreMultiplyAlpha", 1},
                                                         {"g_Amount", 1}}),
                             FilterShader("noisy_shader", {{"g_NoiseDimensions", 2}, {"g_NoiseTexelSize", 2}},
                                          {"kw_BaseTexture", "g_Noise"})}));
    Describe("dim", R"({"name":"dim","type":"filter","parameters":[
      {"name":"g_Amount","type":"float","elements":1,"default":0.25}]})");
    layer = AddLayer(Room(), 0, "dim");
    fx = Fx("dim");
    Layer_SetFX(layer, &fx);
    surface = GR_Surface_Create(640, 360, -1, 6);
  }
  ~FilterTest() override {
    while (GR_Surface_Get_StackDepth() > 0) GR_Surface_Pop();
  }
  // The uniform's floats as the shader's constant buffer holds them.
  std::vector<float> Uniform(const char* name, int n, const char* shaderName = "dim_shader") {
    Shader* shader = Shader_Get(Shader_FindIndex(shaderName));
    DeviceShader* d = DeviceShader_Get(shader->deviceIndex);
    const int handle = Shader_GetUniform(shader, name);
    if (!d || handle < 0 || !d->uniforms[handle].data) return {};
    const float* f = reinterpret_cast<const float*>(d->uniforms[handle].data);
    return std::vector<float>(f, f + n);
  }
  void Hook(const char* method, int type = 8, int subtype = 0) { Layer_CallEffectMethod(layer, method, type, subtype); }

  CLayer* layer = nullptr;
  RValue fx;
  int surface = -1;
};

TEST_F(FilterTest, AFullFilterRunsOverTheTargetWithItsSize) {
  ASSERT_GE(surface, 0);
  ASSERT_TRUE(GR_Surface_Set_Target(0, surface));
  const int depth = GR_Surface_Get_StackDepth();
  display.gpu.Clear();
  Hook("layer_begin");
  Hook("layer_end");
  EXPECT_EQ(Uniform("kw_pSurfaceDimensions", 2), (std::vector<float>{640, 360}));
  EXPECT_EQ(Uniform("kw_pSurfaceTexelSize", 2), (std::vector<float>{1.0f / 640, 1.0f / 360}));
  EXPECT_EQ(Uniform("kw_pPreMultiplyAlpha", 1), (std::vector<float>{0}));
  EXPECT_EQ(Uniform("g_Amount", 1), (std::vector<float>{0.25f}));
  // Through a scratch surface and back: two covering draws, the target as it was.
  EXPECT_EQ(display.gpu.Draws().size(), 2u);
  EXPECT_EQ(GR_Surface_Get_Target(), surface);
  EXPECT_EQ(GR_Surface_Get_StackDepth(), depth);
  EXPECT_EQ(TempSurfacePool_Count(), 1);
  EXPECT_EQ(Shader_GetCurrent(), nullptr) << "the shader applied before is back";

  // A second pass reuses the released scratch surface.
  Hook("layer_end");
  EXPECT_EQ(TempSurfacePool_Count(), 1);
}

TEST_F(FilterTest, NothingWithoutATargetOrOutsideTheDrawEvent) {
  display.gpu.Clear();
  Hook("layer_end");  // straight to the back buffer
  ASSERT_TRUE(GR_Surface_Set_Target(0, surface));
  Hook("layer_end", 8, 64);  // Draw GUI
  Call("fx_set_single_layer", {fx, camtest::Real(1)});
  Hook("layer_begin", 8, 64);
  EXPECT_TRUE(display.gpu.Draws().empty());
  EXPECT_EQ(TempSurfacePool_Count(), 0);
  EXPECT_EQ(GR_Surface_Get_Target(), surface);
}

TEST_F(FilterTest, ASingleLayerFilterDrawsItsLayerAloneAndCompositesIt) {
  Call("fx_set_single_layer", {fx, camtest::Real(1)});
  ASSERT_TRUE(GR_Surface_Set_Target(0, surface));
  const int depth = GR_Surface_Get_StackDepth();
  Hook("layer_begin");
  const int temporary = GR_Surface_Get_Target();
  EXPECT_NE(temporary, surface) << "the layer draws into a surface of its own";
  EXPECT_EQ(GR_Surface_Get_Width(temporary), 640);
  EXPECT_EQ(GR_Surface_Get_StackDepth(), depth + 1);
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_SEPALPHAENABLE), 1u);
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_SRCBLENDALPHA), 8u);
  display.gpu.Clear();
  Hook("layer_end");
  EXPECT_EQ(display.gpu.Draws().size(), 1u) << "composited straight onto the target";
  EXPECT_EQ(Uniform("kw_pPreMultiplyAlpha", 1), (std::vector<float>{1}));
  EXPECT_EQ(GR_Surface_Get_Target(), surface);
  EXPECT_EQ(GR_Surface_Get_StackDepth(), depth);
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_SEPALPHAENABLE), 0u) << "the states pushed at the start are back";
  EXPECT_EQ(static_cast<FilterHost*>(FX_GetStruct(&fx))->m_tempSurface, -1);

  // Room end frees a surface still held; cleanup only forgets it.
  Hook("layer_begin");
  const int held = static_cast<FilterHost*>(FX_GetStruct(&fx))->m_tempSurface;
  GR_Surface_Pop();
  g_RenderStateManager.PopStates(false);
  Layers_CallFXMethod("room_end", Room(), false);
  EXPECT_FALSE(GR_Surface_Exists(held));
}

TEST_F(FilterTest, ASamplerParameterBindsItsSpritesFirstFrameUnlessItIsSkeletal) {
  kwtest::InstallSprites();
  const int plain = kwtest::AddSprite(0, 0, 15, 7);
  const int skeletal = kwtest::AddSprite(0, 0, 3, 3);
  std::vector<uint8_t> texels(16 * 8 * 4, 0xFF);
  CSprite* sprite = kwtest::Sprites()[plain];
  sprite->m_width = 16;
  sprite->m_height = 8;
  sprite->m_numTextures = 1;
  sprite->m_pTextures = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t));
  sprite->m_pTextures[0] = GR_Texture_Create_From_Data(16, 8, texels.data(), int(texels.size()), 6);
  CSprite* skeleton = kwtest::Sprites()[skeletal];
  static int s_skeletonData;
  skeleton->m_pSkeleton = &s_skeletonData;
  skeleton->m_numTextures = 1;
  skeleton->m_pTextures = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t));
  skeleton->m_pTextures[0] = GR_Texture_Create_From_Data(16, 8, texels.data(), int(texels.size()), 6);

  Describe("noisy", R"({"name":"noisy","type":"filter","parameters":[
    {"name":"g_Noise","type":"sampler","elements":1,"default":"spr_none","options":"repeat"}]})");
  const RValue noisy = Fx("noisy");
  Layer_SetFX(layer, &noisy);
  std::vector<uint32_t> bound;  // stage 1's texture at each draw
  display.gpu.listener = [&](const kwtest::GpuCall& c) {
    if (c.op == "Draw") bound.push_back(display.gpu.stageTextures[1]);
  };
  ASSERT_TRUE(GR_Surface_Set_Target(0, surface));
  Call("fx_set_parameter", {noisy, Text("g_Noise"), camtest::Real(skeletal)});
  const uint32_t before = display.gpu.stageTextures[1];
  Hook("layer_end");
  EXPECT_EQ(Uniform("g_NoiseDimensions", 2, "noisy_shader"), (std::vector<float>{0, 0}));
  ASSERT_FALSE(bound.empty());
  EXPECT_EQ(bound[0], before) << "nothing bound for a skeletal sprite";

  bound.clear();
  Call("fx_set_parameter", {noisy, Text("g_Noise"), camtest::Real(plain)});
  Hook("layer_end");
  EXPECT_EQ(Uniform("g_NoiseDimensions", 2, "noisy_shader"), (std::vector<float>{16, 8}));
  EXPECT_EQ(Uniform("g_NoiseTexelSize", 2, "noisy_shader"), (std::vector<float>{1.0f / 16, 1.0f / 8}));
  ASSERT_FALSE(bound.empty());
  EXPECT_EQ(bound[0], GR_Texture_Get_Device(sprite->m_pTextures[0])->resources->texture)
      << "the sprite's texture on the parameter's stage while the filter draws";
  display.gpu.listener = nullptr;
  skeleton->m_pSkeleton = nullptr;
  kwtest::UninstallSprites();
}

}  // namespace
}  // namespace fxtest
