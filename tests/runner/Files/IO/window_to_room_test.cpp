// Window positions into the room: the whole window scaled onto a room without views,
// the letterbox bars of a kept aspect, views through their cameras (the topmost view
// under the position wins, views drawn to surfaces never take the mouse) and through
// their rectangles and angles, and room positions back to port pixels.
#include <gtest/gtest.h>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/IO/IO.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "fixtures/Fakes.h"

namespace {

class WindowToRoomTest : public ::testing::Test {
 protected:
  CRoom room;
  void SetUp() override {
    savedDisplay_ = g_Display;
    savedModern_ = g_GameFile.modernRuntime;
    Camera_ResetState();
    ViewTable_ResetState();
    Surface_ResetState();
    IO_Init();
    room.m_width = 320;
    room.m_height = 240;
    g_Room.current = &room;
    Window(640, 480);
  }
  void TearDown() override {
    g_Room.current = nullptr;
    Camera_ResetState();
    ViewTable_ResetState();
    Surface_ResetState();
    kwtest::Fakes() = kwtest::SubsystemFakes{};
    g_Display = savedDisplay_;
    g_GameFile.modernRuntime = savedModern_;
  }
  static void Window(int w, int h) {
    g_Display.windowWidth = g_Display.backBufferWidth = w;
    g_Display.windowHeight = g_Display.backBufferHeight = h;
  }
  static void AppSurface(int w, int h) {
    GR_AppSurface_Enable();
    GR_AppSurface_SetSize(w, h);
  }
  static std::pair<int, int> Room(int wx, int wy) {
    int x = -99999, y = -99999;
    GR_Window_To_Room(wx, wy, &x, &y);
    return {x, y};
  }
  // View v of the room, visible and registered with its port; under the current runtime
  // with a camera showing the view rectangle.
  void View(int v, float px, float py, float pw, float ph, float vx, float vy, float vw, float vh, float angle = 0) {
    CRoomView& r = room.m_views[v];
    r.visible = true;
    int camera = -1;
    if (g_GameFile.modernRuntime) {
      CCamera* c = CameraManager().CreateCamera();
      c->m_viewX = vx;
      c->m_viewY = vy;
      c->m_viewWidth = vw;
      c->m_viewHeight = vh;
      c->m_viewAngle = angle;
      c->Rebuild();
      camera = c->GetID();
    }
    r.cameraId = camera;
    View_SetPort(v, px, py, pw, ph, vx, vy, vw, vh, angle, -1, camera);
  }

 private:
  DisplayState savedDisplay_;
  bool savedModern_ = false;
};

TEST_F(WindowToRoomTest, WithoutViewsTheWindowIsScaledOntoTheRoom) {
  EXPECT_EQ(Room(100, 50), std::make_pair(50, 25));
  EXPECT_EQ(Room(639, 479), std::make_pair(319, 239));
  g_IO.current.x[0] = 100;
  g_IO.current.y[0] = 50;
  EXPECT_EQ(IO_Mouse_X(0), 50);
  EXPECT_EQ(IO_Mouse_Y(0), 25);
  EXPECT_EQ(IO_Mouse_X(10), 0);
  EXPECT_EQ(GR_View_At_Window_Pos(100, 50), -1);
  // Without a room the window position is the answer.
  g_Room.current = nullptr;
  EXPECT_EQ(IO_Mouse_X(0), 100);
  EXPECT_EQ(Room(100, 50), std::make_pair(100, 50));
  // A window without area passes positions through unscaled.
  g_Room.current = &room;
  Window(0, 0);
  EXPECT_EQ(Room(100, 50), std::make_pair(100, 50));
}

TEST_F(WindowToRoomTest, KeptAspectLeavesBarsThatReadOutsideTheRoom) {
  // A 2:1 surface in a 1000 x 400 window: bars of (1000 - 800) / 2 = 100 on each side.
  AppSurface(400, 200);
  Window(1000, 400);
  g_Display.keepAspectRatio = true;
  EXPECT_EQ(Room(50, 0).first, -20);
  EXPECT_EQ(Room(100, 0).first, 0);
  EXPECT_EQ(Room(900, 200), std::make_pair(320, 120));
  // Not kept: the whole window, stretched.
  g_Display.keepAspectRatio = false;
  EXPECT_EQ(Room(500, 200), std::make_pair(160, 120));
}

TEST_F(WindowToRoomTest, CameraViewsTheTopmostUnderTheMouseWins) {
  g_GameFile.modernRuntime = true;
  View(0, 0, 0, 640, 480, 0, 0, 640, 480);
  View(1, 320, 0, 320, 240, 1000, 1000, 320, 240);
  EXPECT_EQ(Room(400, 100), std::make_pair(1080, 1100));
  EXPECT_EQ(GR_View_At_Window_Pos(400, 100), 1);
  EXPECT_EQ(Room(100, 300), std::make_pair(100, 300));
  EXPECT_EQ(GR_View_At_Window_Pos(100, 300), 0);
  // Outside every port: through the lowest-numbered view, and no view is under it.
  EXPECT_EQ(Room(700, 500), std::make_pair(700, 500));
  EXPECT_EQ(GR_View_At_Window_Pos(700, 500), -1);
  // Through one view, wherever the mouse is.
  g_IO.current.x[0] = 100;
  g_IO.current.y[0] = 10;
  EXPECT_EQ(GR_View_Mouse_X(1), 1000 - 220);
  EXPECT_EQ(GR_View_Mouse_Y(1), 1010);
  // A hidden view answers the window position.
  View_Disable(1);
  EXPECT_EQ(GR_View_Mouse_X(1), 100);
  EXPECT_EQ(Room(400, 100), std::make_pair(400, 100));
}

TEST_F(WindowToRoomTest, AViewDrawnToASurfaceNeverTakesTheMouse) {
  g_GameFile.modernRuntime = true;
  View(0, 0, 0, 640, 480, 0, 0, 640, 480);
  View(1, 0, 0, 640, 480, 500, 500, 640, 480);
  EXPECT_EQ(Room(10, 10), std::make_pair(510, 510));
  room.m_views[1].surfaceId = 3;
  EXPECT_EQ(Room(10, 10), std::make_pair(10, 10));
  // Nor one with an empty port, or one the room hides.
  room.m_views[1].surfaceId = -1;
  room.m_views[1].visible = false;
  EXPECT_EQ(Room(10, 10), std::make_pair(10, 10));
  room.m_views[1].visible = true;
  View_SetPort(1, 0, 0, 0, 480, 500, 500, 640, 480, 0, -1, room.m_views[1].cameraId);
  EXPECT_EQ(Room(10, 10), std::make_pair(10, 10));
  int x = 7, y = 7;
  EXPECT_FALSE(GR_Window_To_View(1, 10, 10, &x, &y));
  EXPECT_EQ(x, 7);
}

TEST_F(WindowToRoomTest, ClassicViewsUseTheirRectangleAndAngle) {
  g_GameFile.modernRuntime = false;
  // A 100 x 100 view shown twice its size, turned 90 degrees.
  View(0, 0, 0, 200, 200, 0, 0, 100, 100, 90);
  // Moving right across the port moves down the room.
  EXPECT_EQ(Room(100, 100), std::make_pair(50, 50));
  EXPECT_EQ(Room(120, 100), std::make_pair(50, 60));
  View(0, 0, 0, 200, 200, 10, 20, 100, 100);
  EXPECT_EQ(Room(50, 50), std::make_pair(35, 45));
  // The port is scaled onto the application surface by the frame's factors.
  g_ViewTable.portScaleX = 2;
  EXPECT_EQ(Room(100, 50).first, 35);
}

TEST_F(WindowToRoomTest, RoomPositionsBackToPortPixels) {
  g_GameFile.modernRuntime = true;
  View(0, 0, 0, 640, 480, 0, 0, 640, 480);
  View(1, 320, 0, 320, 240, 1000, 1000, 320, 240);
  int x = 0, y = 0;
  GR_Room_To_Port(0, 100, 120, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 120));
  GR_Room_To_Port(1, 1080, 1060, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(400, 60));
  // A view that cannot take it: the rounded room position.
  GR_Room_To_Port(40, 10.5f, 11.6f, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 12));

  g_GameFile.modernRuntime = false;
  View(2, 0, 0, 200, 200, 10, 10, 100, 100);
  GR_Room_To_Port(2, 20, 30, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 40));
  View_SetPort(2, 0, 0, 200, 200, 10, 10, 0, 100, 0, -1, -1);
  GR_Room_To_Port(2, 20, 30, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 30));
}

}  // namespace
