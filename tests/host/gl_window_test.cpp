// A real game window with an OpenGL context on the video driver of the run
// (offscreen in tests).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Window.h"
#include "host/HostFiles.h"
#include "host/HostWindow.h"

namespace {
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Window = GameWindow{};
    g_WindowSettings = WindowSettings{};
  }
  void TearDown() override {
    Window_Destroy();
    Host_VideoQuit();
    g_WindowSettings = WindowSettings{};
  }
};
}  // namespace

TEST_F(GameWindowTest, CreatesAGLWindowThatClearsAndPresents) {
  ASSERT_TRUE(Window_Create(320, 240));
  ASSERT_TRUE(Host_HasWindow());
  ASSERT_TRUE(Host_HasGLContext());
  EXPECT_EQ(g_Window.width, 320);
  EXPECT_EQ(g_Window.height, 240);
  EXPECT_STREQ(Host_GetWindowTitle(), "Made with Kettleworks");
  int w = 0, h = 0;
  Host_GetWindowClientSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  const struct {
    float r, g, b, a;
    int R, G, B, A;
  } colours[] = {{1.0f, 0.5f, 0.0f, 1.0f, 255, 128, 0, 255}, {0.0f, 0.25f, 1.0f, 0.0f, 0, 64, 255, 0}};
  for (const auto& c : colours) {
    Host_Clear(c.r, c.g, c.b, c.a);
    uint8_t px[2 * 2 * 4];
    ASSERT_TRUE(Host_ReadPixels(159, 119, 2, 2, px));
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(px[i * 4 + 0], c.R, 1);
      EXPECT_NEAR(px[i * 4 + 1], c.G, 1);
      EXPECT_NEAR(px[i * 4 + 2], c.B, 1);
      EXPECT_NEAR(px[i * 4 + 3], c.A, 1);
    }
    Host_Present();
  }
  uint8_t px[4];
  EXPECT_FALSE(Host_ReadPixels(319, 0, 2, 1, px));  // past the right edge
  EXPECT_FALSE(Host_ReadPixels(-1, 0, 1, 1, px));

  EXPECT_GE(Display_GetFrequency(), 0);
  Window_BringToFront();
  Window_SetCaptionText("Bullet Kettle", false);
  EXPECT_STREQ(Host_GetWindowTitle(), "Bullet Kettle");

  Window_Destroy();
  EXPECT_FALSE(Host_HasWindow());
  EXPECT_TRUE(Host_PumpEvents());  // the destroyed window posts quit
}

TEST_F(GameWindowTest, FitsTheScreenAndTakesTheHeaderCaptionAndStyle) {
  ASSERT_TRUE(Host_VideoInit());
  int sw = 0, sh = 0;
  ASSERT_TRUE(Host_GetDisplaySize(&sw, &sh));
  g_WindowSettings.infoFlags = WINDOW_INFO_KEEP_ASPECT | WINDOW_INFO_BORDERLESS | WINDOW_INFO_SHOW_CURSOR;
  g_WindowSettings.caption = "Kettle Caption";
  ASSERT_TRUE(Window_Create(sw * 2, sw));  // twice as wide as the screen, aspect 2:1
  EXPECT_EQ(g_Window.width, sw);
  EXPECT_EQ(g_Window.height, sw / 2 < sh ? sw / 2 : sh);
  EXPECT_TRUE(g_Window.borderless);
  EXPECT_EQ(g_Window.cursorKind, 0);
  EXPECT_STREQ(Host_GetWindowTitle(), "Kettle Caption");
}

TEST_F(GameWindowTest, FullScreenKeepsTheWindowedSizeAndHidesTheCursorWhenTheOptionIsOff) {
  g_WindowSettings.infoFlags = WINDOW_INFO_FULLSCREEN | WINDOW_INFO_SHOW_CURSOR;
  g_WindowSettings.showCursorOption = false;
  ASSERT_TRUE(Window_Create(640, 360));
  EXPECT_TRUE(g_Window.fullscreen);
  EXPECT_EQ(g_Window.windowedWidth, 640);
  EXPECT_EQ(g_Window.windowedHeight, 360);
  EXPECT_EQ(g_Window.cursorKind, -1);
  Window_OnSize(WINDOW_SIZE_RESTORED, 1024, 768);  // full screen ignores size reports
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
}

TEST_F(GameWindowTest, SplashNeedsSplashPngInTheProgramFolder) {
  const std::string path = std::string(Host_ProgramFolder()) + "splash.png";
  ASSERT_FALSE(std::string(Host_ProgramFolder()).empty());
  std::remove(path.c_str());
  EXPECT_FALSE(Splash_ShouldShow());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(Splash_ShouldShow());
  std::remove(path.c_str());
  EXPECT_FALSE(Splash_ShouldShow());
}
