// Shown virtual keys drawn over the frame on the recording device.
#include <algorithm>

#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/IO/IO.h"
#include "Files/Room/RoomDrawState.h"
#include "LayerWorld.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/RecordingGpu.h"

namespace layertest {
namespace {

class VirtualKeyDrawTest : public LayerTest {
 protected:
  std::unique_ptr<kwtest::RecordingDisplay> display;
  void SetUp() override {
    display = std::make_unique<kwtest::RecordingDisplay>(800, 600);
    IO_Init();
  }
  void TearDown() override {
    GR_Surface_FreeAll();
    display.reset();
    RoomDraw_ResetState();
  }
};

TEST_F(VirtualKeyDrawTest, OnlyShownKeysAreDrawnScaledFromTheGui) {
  VirtualKey* hidden = IO_VirtualKey_Alloc();
  *hidden = VirtualKey{VIRTUALKEY_IN_USE, hidden->slot, 0, 0, 10, 10, 10, 10, {}, 65, 0};
  kwtest::TakeDrawnVertices(display->gpu);
  VirtualKeys_Draw();
  EXPECT_TRUE(kwtest::TakeDrawnVertices(display->gpu).empty()) << "hidden keys are not drawn";

  VirtualKey* shown = IO_VirtualKey_Alloc();
  *shown = VirtualKey{uint16_t(VIRTUALKEY_IN_USE | VIRTUALKEY_SHOWN), shown->slot, 100, 50, 200, 100, 100, 50, {},
                      66, 0};
  g_RoomDraw.guiWidth = 400;  // half the window: doubled
  g_RoomDraw.guiHeight = 300;
  VirtualKeys_Draw();
  const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 6u);
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const kwtest::DrawnVertex& d : v) {
    left = std::min(left, d.x), top = std::min(top, d.y), right = std::max(right, d.x), bottom = std::max(bottom, d.y);
    EXPECT_EQ(d.colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(v[0].topology, 4) << "a triangle list";
  EXPECT_FLOAT_EQ(v[0].z, 0.5f);
  EXPECT_FLOAT_EQ(left, 200);
  EXPECT_FLOAT_EQ(top, 100);
  EXPECT_FLOAT_EQ(right, 400);
  EXPECT_FLOAT_EQ(bottom, 200);
}

}  // namespace
}  // namespace layertest
