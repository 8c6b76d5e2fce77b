// Putting cameras onto rectangles: the default and fallback cameras, the cache of 2D
// views (reuse within the epsilon, least recently used replacement), perspective
// cameras built every time, and the GUI view.
#include "runner/Files/Graphics/CameraWorld.h"

#include "Files/Code/Compare.h"
#include "Files/Run/FrameBody.h"

namespace {
using camtest::CameraWorld;

class ViewSetupTest : public CameraWorld {
 protected:
  ~ViewSetupTest() override { g_FrameBody.frameNumber = savedFrame_; }
  // The cache entry holding a rectangle's x, -1 when none does.
  static int EntryAt(float x) {
    for (int i = 0; i < CAMERA_VIEW_CACHE_SIZE; ++i)
      if (g_Camera.viewCacheStamp[i] != -1 && g_Camera.viewCache[i].GetViewX() == x) return i;
    return -1;
  }

 private:
  int32_t savedFrame_ = g_FrameBody.frameNumber;
};

TEST_F(ViewSetupTest, WithoutADefaultCameraTheFallbackIsUsedAndMadeActive) {
  EXPECT_EQ(SetDefaultCameraView(0, 0, 320, 240, 0), nullptr);
  CCamera* fallback = CameraManager().m_pFallbackCamera;
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(CameraManager().GetActiveCamera(), fallback);
  EXPECT_EQ(fallback->GetViewWidth(), 320);
  // The device got the camera's matrices: the view area is the rectangle.
  EXPECT_NEAR(g_Graphics.currentView.width, 320, 1e-3);

  // Once the default camera exists it takes over, and the previous camera is answered.
  const int id = CreateDefaultCamera();
  EXPECT_EQ(g_Camera.defaultCameraId, id);
  EXPECT_EQ(SetDefaultCameraView(0, 0, 640, 480, 0), fallback);
  EXPECT_EQ(CameraManager().GetActiveCamera()->GetID(), id);
}

TEST_F(ViewSetupTest, TheSameRectangleIsBuiltOnceAndNearlyTheSameSharesIt) {
  CreateDefaultCamera();
  g_FrameBody.frameNumber = 7;
  SetDefaultCameraView(0, 0, 640, 480, 0);
  const int entry = EntryAt(0);
  ASSERT_GE(entry, 0);
  EXPECT_EQ(g_Camera.viewCacheStamp[entry], 7);
  // A mark on the cached matrices shows whether the next set-up rebuilt them.
  g_Camera.viewCache[entry].m_view[3] = 0.5f;
  g_FrameBody.frameNumber = 8;
  SetDefaultCameraView(0, 0, 640, 480, 0);
  CCamera* camera = CameraManager().GetActiveCamera();
  EXPECT_EQ(camera->m_view[3], 0.5f);
  EXPECT_EQ(g_Camera.viewCacheStamp[entry], 8);
  SetDefaultCameraView(0.000001f, 0, 640, 480.000004f, 0);
  EXPECT_EQ(camera->m_view[3], 0.5f);
  // Past the epsilon it is a rectangle of its own.
  SetDefaultCameraView(0.1f, 0, 640, 480, 0);
  EXPECT_EQ(camera->m_view[3], 0);
  EXPECT_GE(EntryAt(0.1f), 0);
}

TEST_F(ViewSetupTest, ASeventeenthRectangleReplacesTheLeastRecentlyUsed) {
  CreateDefaultCamera();
  for (int i = 0; i < CAMERA_VIEW_CACHE_SIZE; ++i) {
    g_FrameBody.frameNumber = i;
    SetDefaultCameraView(float(i), 0, 100, 100, 0);
  }
  // Rectangle 0 used again: rectangle 1 is now the oldest.
  g_FrameBody.frameNumber = 100;
  SetDefaultCameraView(0, 0, 100, 100, 0);
  SetDefaultCameraView(50, 0, 100, 100, 0);
  EXPECT_GE(EntryAt(0), 0);
  EXPECT_EQ(EntryAt(1), -1);
  EXPECT_GE(EntryAt(2), 0);
  EXPECT_GE(EntryAt(50), 0);
  EXPECT_EQ(g_Camera.viewCacheStamp[EntryAt(50)], 100);
}

TEST_F(ViewSetupTest, APerspectiveCameraIsBuiltEveryTimeAndClipsToTheRectangleGiven) {
  CCamera* c = CameraManager().CreateCamera();
  float p[16];
  Matrix_Build_Perspective(p, 1, 1, 1, 100);
  c->SetProjectionMatrix(p);
  Camera_SetupView(100, 50, 200, 100, 0, c);
  // Eye one width in front of the centre, plane 1 by -(h / w).
  EXPECT_FLOAT_EQ(c->m_view[12], -200);
  EXPECT_FLOAT_EQ(c->m_view[14], 200);
  EXPECT_FLOAT_EQ(c->m_projection[5], 2.0f / -0.5f);
  EXPECT_EQ(c->GetViewWidth(), 0);  // the camera's own rectangle is left alone
  EXPECT_EQ(g_Graphics.currentView.x, 100);
  EXPECT_EQ(g_Graphics.currentView.width, 200);
  EXPECT_NEAR(g_Graphics.ViewClipRect.left, 99.001, 1e-3);
  EXPECT_NEAR(g_Graphics.ViewClipRect.bottom, 150.999, 1e-3);
  for (int i = 0; i < CAMERA_VIEW_CACHE_SIZE; ++i) EXPECT_EQ(g_Camera.viewCacheStamp[i], -1);
  // An empty rectangle builds nothing from its missing aspect.
  Camera_SetupView(0, 0, 0, 100, 0, c);
  EXPECT_FLOAT_EQ(c->m_view[12], -200);
  Camera_SetupView(0, 0, 10, 10, 0, nullptr);  // no camera: nothing
}

TEST_F(ViewSetupTest, TheGUIViewCoversTheBackBufferOneToOne) {
  g_ViewTable.viewsChanged = false;
  SetupGUIView();
  float projection[16], view[16];
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  GR_Matrix_Get(MATRIX_VIEW, view);
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 640);
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 480);
  // GUI (0, 0) lands on the top-left corner of the target.
  EXPECT_EQ(view[12], -320);
  EXPECT_EQ(view[13], -240);
  const GraphicsClipRect& r = g_Graphics.ViewClipRect;
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  EXPECT_TRUE(g_ViewTable.viewsChanged);
  EXPECT_EQ(g_Graphics.viewport[2], 640);
}

}  // namespace
