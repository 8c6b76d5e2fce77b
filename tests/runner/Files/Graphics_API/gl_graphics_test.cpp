// The graphics layer on the real GL device of an offscreen window: start-up, frames
// through every render state the block knows, clears read back, the display reset and
// shut-down, with any GL error failing the test.
#include <vector>

#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Window.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "host/HostGpu.h"
#include "host/HostWindow.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
class GLGraphicsTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLWindow(320, 240));
  }
  void TearDown() override {
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
};

TEST_F(GLGraphicsTest, FramesSendEveryStateToGLAndClearTheBackBuffer) {
  const int errors = Host_GLErrorCount();
  ASSERT_TRUE(GR_D3D_Init(320, 240, DISPLAY_FLAG_VSYNC));
  // Mesa's software rasteriser in the tests' offscreen runs, a hardware driver elsewhere.
  EXPECT_EQ(Logged("DirectX11: Using warp device\n") + Logged("DirectX11: Using hardware device\n"), 1);
  RenderStateManager& m = g_RenderStateManager;
  for (uint32_t round = 0; round < 3; ++round) {
    Graphics_StartFrame();
    // Values inside and outside every state's range.
    for (int id = 0; id < RENDER_STATE_COUNT; ++id) m.SetRenderState(id, round == 2 ? 0xFFFFFFFFu : round * 7 + 1);
    for (int stage = 0; stage < 8; ++stage) {
      g_StateManagerM.SetStageHasTexture(stage, true);
      for (int s = 0; s < SAMPLER_STATES_PER_STAGE; ++s) m.SetSamplerState(stage, s, round + uint32_t(s));
    }
    GR_Vertex_Flush();
    g_StateManagerM.Flush(true);
    GR_Clear(0xFF00FF00u, 1.0f, 0, 7);
    uint8_t px[4];
    ASSERT_TRUE(Host_ReadPixels(160, 120, 1, 1, px));
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
    Graphics_Present(round != 1);
  }
  g_Window.displayResetCountdown = 1;
  Graphics_PrepareFrame();
  g_Window.displayResetCountdown = 0;
  EXPECT_EQ(Host_GLErrorCount(), errors);
}

}  // namespace
