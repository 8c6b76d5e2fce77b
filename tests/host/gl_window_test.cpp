// A real window with an OpenGL context on the video driver of the run (offscreen in
// tests): clearing, reading back and presenting, its title and size.
#include <gtest/gtest.h>

#include "host/HostEvents.h"
#include "host/HostWindow.h"

namespace {
class HostGLWindow : public ::testing::Test {
 protected:
  void TearDown() override { Host_VideoQuit(); }
};
}  // namespace

TEST_F(HostGLWindow, ClearsReadsBackAndPresents) {
  HostWindowDesc desc;
  desc.width = 320;
  desc.height = 240;
  desc.title = "Kettle";
  ASSERT_TRUE(Host_CreateWindow(desc));
  ASSERT_TRUE(Host_HasWindow());
  ASSERT_TRUE(Host_HasGLContext());
  EXPECT_FALSE(Host_CreateWindow(desc));  // one window only
  EXPECT_STREQ(Host_GetWindowTitle(), "Kettle");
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

  EXPECT_GE(Host_GetDisplayRefreshRate(), 0);
  Host_BringWindowToFront();
  Host_SetWindowTitle("Bullet Kettle");
  EXPECT_STREQ(Host_GetWindowTitle(), "Bullet Kettle");

  Host_DestroyWindow();
  EXPECT_FALSE(Host_HasWindow());
  EXPECT_FALSE(Host_HasGLContext());
  EXPECT_STREQ(Host_GetWindowTitle(), "");
  EXPECT_FALSE(Host_ReadPixels(0, 0, 1, 1, px));
}
