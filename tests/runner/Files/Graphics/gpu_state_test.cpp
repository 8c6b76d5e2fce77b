// The gpu_* built-ins: blend modes and their read-back, fog, the colour mask, the
// sampler states per stage, the state map round trip and the argument errors.
#include "runner/Files/Graphics/CameraWorld.h"

#include "Files/Code/Console.h"
#include "Files/Graphics/GpuStateBuiltins.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
using camtest::CameraWorld;
using camtest::Real;

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class GpuStateTest : public CameraWorld {
 protected:
  GpuStateTest() {
    g_RenderStateManager.InitDefaults();
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  }
  ~GpuStateTest() override {
    Console_SetLogCallback(nullptr);
    DS_FreeAll();
    g_RenderStateManager.InitDefaults();
  }
};

TEST_F(GpuStateTest, BlendModesReadBackAndOddPairsAnswerMinusOne) {
  Call("gpu_set_blendmode", {Real(1)});
  EXPECT_EQ(Number("gpu_get_blendmode", {}), 1);
  EXPECT_EQ(Reals("gpu_get_blendmode_ext_sepalpha", {}), (std::vector<double>{5, 2, 5, 2}));
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_SEPALPHAENABLE), 0u);

  Call("gpu_set_blendmode_ext_sepalpha", {Real(5), Real(6), Real(2), Real(2)});
  EXPECT_EQ(Number("gpu_get_blendmode", {}), -1);
  EXPECT_EQ(Reals("gpu_get_blendmode_ext", {}), (std::vector<double>{5, 6}));
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_SEPALPHAENABLE), 1u);

  // No such mode: the normal pair.
  Call("gpu_set_blendmode", {Real(7)});
  EXPECT_EQ(Reals("gpu_get_blendmode_ext_sepalpha", {}), (std::vector<double>{5, 6, 5, 6}));
  EXPECT_EQ(Number("gpu_get_blendmode", {}), 0);
  Call("gpu_set_blendmode", {Real(3)});
  EXPECT_EQ(Number("gpu_get_blendmode", {}), 3);

  // One array: at least two for _ext (extra ignored), exactly four for _sepalpha.
  Call("gpu_set_blendmode_ext", {Array({9, 10, 11})});
  EXPECT_EQ(Reals("gpu_get_blendmode_ext_sepalpha", {}), (std::vector<double>{9, 10, 9, 10}));
  EXPECT_EQ(Error("gpu_set_blendmode_ext", {Array({1})}), "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
  EXPECT_EQ(Error("gpu_set_blendmode_ext_sepalpha", {Array({1, 2, 3})}),
            "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
  EXPECT_EQ(Error("gpu_set_blendmode", {}), "gpu_set_blendmode() - should be passed a single parameter");
  EXPECT_EQ(Error("gpu_get_blendmode", {Real(1)}), "gpu_get_blendmode() - shouldn't take any arguments");
  EXPECT_EQ(Reals("gpu_get_blendmode_ext_sepalpha", {}), (std::vector<double>{9, 10, 9, 10})) << "errors change nothing";
}

TEST_F(GpuStateTest, FogColourMaskAndFlags) {
  Call("gpu_set_fog", {Real(1), Real(0x0000FF), Real(10), Real(100)});
  EXPECT_EQ(Reals("gpu_get_fog", {}), (std::vector<double>{1, 4278190335.0, 10, 100}));
  // Switched off, the fog keeps its colour and range.
  Call("gpu_set_fog", {Array({0, 0xFF00, 1, 2})});
  EXPECT_EQ(Reals("gpu_get_fog", {}), (std::vector<double>{0, 4278190335.0, 10, 100}));
  EXPECT_EQ(Error("gpu_set_fog", {Real(1), Real(2)}),
            "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");

  Call("gpu_set_colourwriteenable", {Real(1), Real(0), Real(1), Real(0)});
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_COLORWRITEENABLE), 5u);
  EXPECT_EQ(Reals("gpu_get_colourwriteenable", {}), (std::vector<double>{1, 0, 1, 0}));

  Call("gpu_set_zwriteenable", {Real(7)});
  EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_ZWRITEENABLE), 1u);
  Call("gpu_set_cullmode", {Real(2)});
  EXPECT_EQ(Number("gpu_get_cullmode", {}), 2);
  Call("gpu_set_alphatestref", {Real(300)});
  EXPECT_EQ(Number("gpu_get_alphatestref", {}), 300) << "not clamped";
  Call("gpu_set_alphatestenable", {Real(1)});
  EXPECT_EQ(Number("gpu_get_alphatestenable", {}), 1);
}

TEST_F(GpuStateTest, SamplerStatesPerStage) {
  Call("gpu_set_texrepeat", {Real(1)});
  for (int stage = 0; stage < 8; ++stage) EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, SS_ADDRESSV), 0u);
  Call("gpu_set_texrepeat_ext", {Real(3), Real(0)});
  EXPECT_EQ(Number("gpu_get_texrepeat_ext", {Real(3)}), 0);
  EXPECT_EQ(Number("gpu_get_tex_repeat", {}), 1);
  Call("gpu_set_tex_filter_ext", {Real(2), Real(1)});
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(2, SS_MINFILTER), 1u);
  EXPECT_EQ(Number("gpu_get_texfilter_ext", {Real(2)}), 1);
  Call("gpu_set_tex_mip_bias", {Real(-0.5)});
  EXPECT_EQ(Number("gpu_get_tex_mip_bias_ext", {Real(7)}), -0.5);

  // Out-of-range stages: setters do nothing, getters answer their default.
  Call("gpu_set_tex_mip_filter_ext", {Real(8), Real(2)});
  Call("gpu_set_tex_mip_filter_ext", {Real(-1), Real(2)});
  EXPECT_EQ(Number("gpu_get_tex_mip_filter_ext", {Real(9)}), -1);
  EXPECT_EQ(Number("gpu_get_texfilter_ext", {Real(9)}), 0);

  Call("gpu_set_tex_max_aniso", {Real(4)});
  Call("gpu_set_tex_max_aniso_ext", {Real(1), Real(0)});
  EXPECT_EQ(Number("gpu_get_tex_max_aniso_ext", {Real(1)}), 4);
  ASSERT_FALSE(Log().empty());
  EXPECT_NE(Log().back().find("gpu_set_tex_max_aniso() - value must be between 1 and 16"), std::string::npos);
  // The registered count is 2 but the call takes the stage alone.
  EXPECT_EQ(Error("gpu_get_tex_max_aniso_ext", {Real(1), Real(2)}), "gpu_get_texmaxaniso_ext() - should take stage index");
  EXPECT_EQ(Error("gpu_set_texfilter_ext", {Real(1)}),
            "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)");
}

TEST_F(GpuStateTest, TheStateMapRoundTripsAndAppliesWhatItNames) {
  Call("gpu_set_fog", {Real(1), Real(0x123456), Real(2.5), Real(50)});
  const int map = (int)Number("gpu_get_state", {});
  CDS_Map* m = DsMap_Get(map);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Size(), 98);
  uint32_t render[RENDER_STATE_COUNT], sampler[SAMPLER_STATE_COUNT];
  std::memcpy(render, g_RenderStateManager.m_requestedRender, sizeof render);
  std::memcpy(sampler, g_RenderStateManager.m_requestedSampler, sizeof sampler);
  Call("gpu_set_state", {Real(map)});
  EXPECT_EQ(std::memcmp(render, g_RenderStateManager.m_requestedRender, sizeof render), 0);
  EXPECT_EQ(std::memcmp(sampler, g_RenderStateManager.m_requestedSampler, sizeof sampler), 0);

  // A hand-made map names only what changes; a stage number picks the stage.
  const int small = DsMap_Create();
  DsMap_AddDouble(small, "cullmode", 1);
  DsMap_AddDouble(small, "maxaniso5", 9);
  DsMap_AddDouble(small, "fogend", 12.25);
  DsMap_AddDouble(small, "nonsense", 3);
  Call("gpu_set_state", {Real(small)});
  EXPECT_EQ(Number("gpu_get_cullmode", {}), 1);
  EXPECT_EQ(Number("gpu_get_tex_max_aniso_ext", {Real(5)}), 9);
  EXPECT_EQ(Reals("gpu_get_fog", {})[3], 12.25);
  EXPECT_EQ(Error("gpu_set_state", {Real(999)}), "gpu_set_state() - ds_map index is invalid");
}

TEST_F(GpuStateTest, PushAndPopRestoreTheStates) {
  Call("gpu_set_blendmode", {Real(1)});
  Call("gpu_push_state", {});
  Call("gpu_set_blendmode", {Real(3)});
  Call("gpu_set_ztestenable", {Real(1)});
  Call("gpu_pop_state", {});
  EXPECT_EQ(Number("gpu_get_blendmode", {}), 1);
  EXPECT_EQ(Number("gpu_get_ztestenable", {}), 0);
  EXPECT_EQ(Number("draw_flush", {}), 0);
}

TEST(ColourOperations, WithAlphaUnitToByteAndMerge) {
  EXPECT_EQ(Colour_WithAlpha(0x12345678u, 0xFF), 0xFF345678u);
  EXPECT_EQ(Colour_UnitToByte(2.0f), 255);
  EXPECT_EQ(Colour_UnitToByte(-1.0f), 0);
  EXPECT_EQ(Colour_UnitToByte(0.5f), 127);
  EXPECT_EQ(Colour_Merge_2(0xFF000000u, 0xFF0000FFu, 0.5f), 0x80u) << "127.5 rounds to even, alpha 0";
}

}  // namespace
