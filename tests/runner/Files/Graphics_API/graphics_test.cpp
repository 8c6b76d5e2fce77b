// Frame set-up and views: the clip rectangle of a 2D view, its matrices, the port, the
// view area a camera's matrices show, the frustum planes and their cache, the matrix
// inverse, the frame's start and end, and the display reset's preparation.
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Room/Room.h"
#include "Window.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
using kwtest::GraphicsWorld;
using kwtest::RecordingDisplay;

class GraphicsTest : public GraphicsWorld {};

void ExpectClip(float left, float top, float right, float bottom) {
  const GraphicsClipRect& r = g_Graphics.ViewClipRect;
  EXPECT_NEAR(r.left, left, 1e-3);
  EXPECT_NEAR(r.top, top, 1e-3);
  EXPECT_NEAR(r.right, right, 1e-3);
  EXPECT_NEAR(r.bottom, bottom, 1e-3);
}

// (x, y, z, 1) through view x projection.
void ToClip(float x, float y, float z, float out[3]) {
  float view[16], projection[16], m[16];
  GR_Matrix_Get(MATRIX_VIEW, view);
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  Matrix_Multiply(m, view, projection);
  for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

TEST_F(GraphicsTest, TheClipRectangleHoldsTheViewTurnedOrNot) {
  const struct {
    float x, y, w, h, angle;
    float left, top, right, bottom;
  } cases[] = {
      {0, 0, 640, 480, 0, -0.999f, -0.999f, 640.999f, 480.999f},
      {0, 0, 640, 480, 90, 80, -80, 560, 560},
      {0, 0, 640, 480, 0.0009f, -0.999f, -0.999f, 640.999f, 480.999f},
      {100, 50, 200, 100, 180, 100, 50, 300, 150},
      {0, 0, 0, 0, 45, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    Graphics_SetView2D(c.x, c.y, c.w, c.h, c.angle);
    ExpectClip(c.left, c.top, c.right, c.bottom);
    const GraphicsViewArea& v = g_Graphics.currentView;
    EXPECT_EQ(v.x, c.x);
    EXPECT_EQ(v.angle, c.angle);
  }
  EXPECT_EQ(g_Graphics.projection.orthographic, 1);
  EXPECT_EQ(g_Graphics.projection.zFar, 32000.0f);
}

TEST_F(GraphicsTest, A2DViewPutsTheRoomRectangleOnTheScreenWithYDown) {
  RecordingDisplay display;
  Graphics_SetView2D(0, 0, 640, 480, 0);
  float p[3];
  ToClip(0, 0, 0, p);
  EXPECT_NEAR(p[0], -1, 1e-5);
  EXPECT_NEAR(p[1], 1, 1e-5);
  EXPECT_NEAR(p[2], 15999.0f / 31999.0f, 1e-6);
  ToClip(640, 480, 0, p);
  EXPECT_NEAR(p[0], 1, 1e-5);
  EXPECT_NEAR(p[1], -1, 1e-5);
  // Turned by 90 degrees the room's top-left corner of a square view shows at the
  // bottom-left: the view turns counter-clockwise on screen.
  Graphics_SetView2D(0, 0, 100, 100, 90);
  ToClip(0, 0, 0, p);
  EXPECT_NEAR(p[0], -1, 1e-5);
  EXPECT_NEAR(p[1], -1, 1e-5);
  // The same camera for a view rectangle of the window.
  GR_SetViewForRect(0, 0, 640, 480, 0);
  ToClip(640, 0, 0, p);
  EXPECT_NEAR(p[0], 1, 1e-5);
  EXPECT_NEAR(p[1], 1, 1e-5);
}

TEST_F(GraphicsTest, WithoutADeviceViewsAndSizesAreStillRecorded) {
  float before[16];
  GR_Matrix_Get(MATRIX_VIEW, before);
  Graphics_SetPortSize(320, 200);
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  ExpectClip(-0.999f, -0.999f, 320.999f, 200.999f);
  float after[16];
  GR_Matrix_Get(MATRIX_VIEW, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);  // no device, no matrices
  Graphics_SetViewport(1, 2, 3, 4);
  EXPECT_EQ(g_Graphics.viewport[0], -1);
  EXPECT_FALSE(Graphics_StartFrame());
  EXPECT_FALSE(Graphics_Present(true));
}

TEST_F(GraphicsTest, ThePortIsClampedToTheWindowAndTheSameSizeChangesNothing) {
  RecordingDisplay display(800, 600);
  Graphics_SetPortSize(1000, 500);
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(g_Graphics.viewport[2], 800);
  ExpectClip(-0.999f, -0.999f, 800.999f, 500.999f);
  Graphics_SetClipFromView(5, 5, 10, 10, 0);
  const uint32_t version = g_Matrices.viewProjectionVersion;
  Graphics_SetPortSize(800, 500);
  ExpectClip(4.001f, 4.001f, 15.999f, 15.999f);  // not even the view was set again
  EXPECT_EQ(g_Matrices.viewProjectionVersion, version);
}

TEST_F(GraphicsTest, TheInverseOfASingularMatrixIsRefusedAndLeavesIt) {
  float m[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12};
  float copy[16];
  std::memcpy(copy, m, sizeof m);
  EXPECT_FALSE(Matrix_Inverse(m));
  EXPECT_EQ(std::memcmp(m, copy, sizeof m), 0);

  float id[16];
  Matrix_Identity(id);
  ASSERT_TRUE(Matrix_Inverse(id));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(id[i], i % 5 == 0 ? 1.0f : 0.0f);

  // Scale (2, 4, 8), then move by (10, 20, 30): the inverse moves back and shrinks.
  float t[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 10, 20, 30, 1};
  ASSERT_TRUE(Matrix_Inverse(t));
  const float expected[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -5, -5, -3.75f, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(t[i], expected[i]) << i;
}

// The view and a camera's own projection of a 2D view: the device projection without
// its y flip (second column negated back).
void CameraOf2DView(float x, float y, float w, float h, float angle, float view[16], float projection[16]) {
  Graphics_SetView2D(x, y, w, h, angle);
  GR_Matrix_Get(MATRIX_VIEW, view);
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  for (int r = 0; r < 4; ++r) projection[4 * r + 1] = -projection[4 * r + 1];
}

TEST_F(GraphicsTest, ACameraShowsItsRectangleOrWithPerspectiveTheWholeRoom) {
  RecordingDisplay display;
  float view[16], projection[16];
  CameraOf2DView(100, 50, 320, 240, 0, view, projection);
  Graphics_SetClipFromView(0, 0, 1, 1, 0);
  Graphics_ApplyCamera(view, projection, nullptr, nullptr);
  const GraphicsViewArea& v = g_Graphics.currentView;
  EXPECT_NEAR(v.x, 100, 1e-2);
  EXPECT_NEAR(v.y, 50, 1e-2);
  EXPECT_NEAR(v.width, 320, 1e-2);
  EXPECT_NEAR(v.height, 240, 1e-2);
  EXPECT_NEAR(v.angle, 0, 1e-3);
  ExpectClip(100 - 0.999f, 50 - 0.999f, 420.999f, 290.999f);

  // The screen's up turned to the room's -x reads as 270 degrees; the inverses given
  // are used as they are.
  CameraOf2DView(0, 0, 200, 100, 90, view, projection);
  float inverseView[16], inverseViewProjection[16];
  std::memcpy(inverseView, view, sizeof view);
  ASSERT_TRUE(Matrix_Inverse(inverseView));
  Matrix_Multiply(inverseViewProjection, view, projection);
  ASSERT_TRUE(Matrix_Inverse(inverseViewProjection));
  Graphics_ApplyCamera(view, projection, inverseView, inverseViewProjection);
  EXPECT_NEAR(v.angle, 270, 1e-2);
  EXPECT_NEAR(v.width, 200, 1e-2);

  // A perspective projection (1 in element [11]) shows the whole room.
  float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  Graphics_ApplyCamera(view, perspective, nullptr, nullptr);
  EXPECT_EQ(v.width, 1);  // no room
  CRoom room;
  room.m_width = 1024;
  room.m_height = 768;
  CRoom* saved = g_Room.current;
  g_Room.current = &room;
  perspective[11] = NAN;
  Graphics_ApplyCamera(view, perspective, nullptr, nullptr);
  g_Room.current = saved;
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.width, 1024);
  EXPECT_EQ(v.height, 768);
  EXPECT_EQ(v.angle, 0);
}

TEST_F(GraphicsTest, FrustumPlanesComeFromTheViewAndAreKeptUntilItChanges) {
  RecordingDisplay display;
  Graphics_SetView2D(0, 0, 640, 480, 0);
  const float* p = Graphics_GetFrustumPlanes();
  const float expected[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 640}, {0, 1, 0, 0},
                                {0, -1, 0, 480}, {0, 0, 1, 15999}, {0, 0, -1, 16000}};
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[4 * i + k], expected[i][k], 0.05) << i << "," << k;
  // A view changed behind the device layer's back is not seen: the planes are kept.
  g_Matrices.m[MATRIX_VIEW][12] += 100;
  EXPECT_NEAR(Graphics_GetFrustumPlanes()[3], 0, 1e-3);
  Graphics_SetView2D(100, 0, 640, 480, 0);
  EXPECT_NEAR(Graphics_GetFrustumPlanes()[3], -100, 0.05);
}

TEST_F(GraphicsTest, StartUpSetsTheViewOfTheBackBufferAndTheFrameRunsThroughTheDevice) {
  kwtest::RecordingGpu& gpu = kwtest::RecordingGpu::Get();
  gpu.Install();
  g_Window.width = 640;
  g_Window.height = 480;
  EXPECT_TRUE(GR_D3D_Init(1000, 400, DISPLAY_FLAG_INTERPOLATE));
  g_Display.windowNotYetShown = false;
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  EXPECT_EQ(w, 640);  // clamped to the window
  EXPECT_EQ(h, 400);
  ExpectClip(-0.999f, -0.999f, 640.999f, 400.999f);
  EXPECT_TRUE(g_Display.frameOpen);
  EXPECT_TRUE(Graphics_GetInterpolation());
  EXPECT_FALSE(g_RenderStateManager.AnyDirty());
  // The clear of start-up went to the device in black.
  EXPECT_EQ(gpu.Last("Clear")->clearFlags, GPU_CLEAR_COLOUR | GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL);

  gpu.Clear();
  EXPECT_TRUE(Graphics_Present(true));
  EXPECT_EQ(gpu.Count("Present"), 1u);
  EXPECT_FALSE(g_Display.frameOpen);
  EXPECT_TRUE(Graphics_StartFrame());
  EXPECT_TRUE(g_Display.frameOpen);
  EXPECT_TRUE(Graphics_Present(false));
  EXPECT_EQ(gpu.Count("Present"), 1u);  // paced only
  EXPECT_EQ(g_Graphics.presentTime, 0);
  Graphics_Shutdown();
  EXPECT_FALSE(Display_HasDevice());
  EXPECT_EQ(gpu.Count("ReleaseDevice"), 1u);
  gpu.Uninstall();
  g_Window = GameWindow{};
}

TEST_F(GraphicsTest, TheDisplayResetClearsAndSendsEveryStateAgain) {
  RecordingDisplay display;
  for (bool modern : {true, false}) {
    SCOPED_TRACE(modern);
    g_GameFile.modernRuntime = modern;
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 2);
    g_RenderStateManager.ApplyRenderStates();
    RenderState_Set(RS_CULLMODE, 1);  // the device block changed behind the manager's back
    display.gpu.Clear();
    EXPECT_TRUE(Graphics_PrepareFrame());
    EXPECT_GE(display.gpu.Count("Clear"), 1u);
    EXPECT_EQ(g_RenderStateBlock.cullMode, 2);  // sent again
    EXPECT_EQ(g_RenderStateBlock.blendEnable, true);
  }
}

}  // namespace
