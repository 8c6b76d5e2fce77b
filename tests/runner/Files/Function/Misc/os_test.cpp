// The operating-system group's own built-ins: virtual keys and their frame pass, the
// pause query, the per-device mouse built-ins and the absent services' answers.
#include <string>
#include <vector>

#include "Files/Function/Vantreo_Functions.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Room/RoomDrawState.h"
#include "MiscWorld.h"
#include "Window.h"

using namespace misc;

namespace {

class OSTest : public MiscTest {
 protected:
  OSTest() {
    OS_RegisterFunctions();
    IO_Init();
    for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};
  }
  ~OSTest() override {
    for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};
    for (TouchPointer& p : g_TouchPointersPrevious) p = TouchPointer{};
  }
  // One frame with a pointer down at (x, y) in slot 1, or none.
  void Frame(bool touching, int x = 0, int y = 0) {
    g_TouchPointers[1] = touching ? TouchPointer{TOUCH_POINTER_DOWN, x, y, 0, 7} : TouchPointer{};
    Window_SaveTouchPointers();
    IO_Update();
  }
};

TEST_F(OSTest, AVirtualKeyIsPressedThenDownThenReleased) {
  const int handle = int(Call("virtual_key_add", {Real(10), Real(10), Real(10), Real(10), Real(65)}).val);
  ASSERT_EQ(handle, 1);
  std::vector<std::string> trace;
  for (bool touching : {true, true, true, false, false}) {
    Frame(touching, 15, 15);
    trace.push_back(std::to_string(IO_KeyPressed(65)) + std::to_string(IO_KeyDown(65)) +
                    std::to_string(IO_KeyReleased(65)));
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"100", "010", "010", "001", "000"}));
  // Hidden or shown, it answers touches; the rectangle holds its left and top edges only.
  Call("virtual_key_show", {Real(handle)});
  Frame(true, 10, 10);
  EXPECT_TRUE(IO_KeyPressed(65)) << "(10, 10) is inside";
  Frame(false);
  Frame(true, 20, 20);
  EXPECT_FALSE(IO_KeyPressed(65) || IO_KeyDown(65)) << "(20, 20) is outside";
  EXPECT_EQ(g_TouchPointersPrevious[1].state, 0) << "the frame's copy is consumed";
}

TEST_F(OSTest, AVirtualKeyWithoutAKeyActsAsItsMouseButton) {
  const int handle = int(Call("virtual_key_add", {Real(0), Real(0), Real(50), Real(50), Real(0)}).val);
  g_IO.virtualKeys[handle - 1].button = 2;
  Frame(true, 5, 5);
  EXPECT_TRUE(IO_Mouse_Button_Pressed(2, 0));
  Frame(true, 5, 5);
  EXPECT_TRUE(IO_Mouse_Button_Down(2, 0));
}

TEST_F(OSTest, AllVirtualKeysUsedAndIllegalHandles) {
  for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) {
    ASSERT_EQ(Text("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(65)}), std::to_string(i + 1));
  }
  EXPECT_EQ(Text("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(65)}), "-1");
  Call("virtual_key_delete", {Real(5)});
  EXPECT_EQ(Text("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(65)}), "5");
  for (double handle : {0.0, 129.0, -3.0}) {
    EXPECT_EQ(Error("virtual_key_show", {Real(handle)}), "Illegal virtual key handle") << handle;
  }
}

TEST_F(OSTest, PausedForExactlyOneFrameAfterFocusLoss) {
  EXPECT_EQ(Text("os_is_paused", {}), "0");
  Pause_Register();
  Pause_UpdateFrame();
  EXPECT_EQ(Text("os_is_paused", {}), "1");
  Pause_UpdateFrame();
  EXPECT_EQ(Text("os_is_paused", {}), "0");
}

TEST_F(OSTest, DeviceMouseQueriesAndAbsentServices) {
  IO_OnMouseMove(30, 40);
  IO_OnMouseDown(1, 30, 40);
  IO_Update();
  EXPECT_EQ(Text("device_mouse_check_button", {Real(0), Real(-1)}), "1");
  EXPECT_EQ(Text("device_mouse_check_button", {Real(3), Real(0)}), "1") << "a touch device with nothing held";
  EXPECT_EQ(Text("device_mouse_check_button_pressed", {Real(0), Real(1)}), "1");
  EXPECT_EQ(Text("device_mouse_raw_x", {Real(0)}), "30");
  EXPECT_EQ(Text("device_mouse_raw_y", {Real(12)}), "0");
  EXPECT_EQ(Text("code_is_compiled", {}), "1");
  EXPECT_EQ(Text("os_get_config", {}), "'Default'");
  EXPECT_EQ(Error("analytics_event_ext", {Str("e"), Real(1), Real(2)}),
            "malformed analytics parameter must be string, number pair");
  EXPECT_EQ(Error("cloud_string_save", {Real(1), Real(2)}), "Illegal argument type");
  EXPECT_EQ(Error("os_is_network_connected", {Real(7)}),
            "os_is_network_connected called with unsupported attempt_connection parameter (7)\n");
  EXPECT_GT(Call("display_get_dpi_x", {}).val, 0);
  // No video player on this platform.
  EXPECT_EQ(Text("video_draw", {}), "[-1, -1, -1]");
  EXPECT_EQ(Text("video_get_status", {}), "0");
}

TEST_F(OSTest, TheKeyboardStringKeepsTheFirst1024Characters) {
  const std::string text(1500, 'k');
  IO_SetKeyboardString(text.c_str());
  EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'k'));
}

}  // namespace

namespace {

TEST_F(OSTest, TheGuiSizeAndTheDevicesInGuiCoordinates) {
  Call("display_set_gui_size", {Real(640), Real(360)});
  EXPECT_EQ(Text("display_get_gui_width", {}), "640");
  EXPECT_EQ(Text("display_get_gui_height", {}), "360");
  Call("display_set_gui_maximise", {Real(2), Real(4)});
  EXPECT_EQ(g_RoomDraw.guiWidth, -1);
  EXPECT_EQ(g_RoomDraw.guiScaleY, 4.0f);
  EXPECT_EQ(Text("device_mouse_x_to_gui", {Real(10)}), "undefined");
  const RValue& pos = Call("application_get_position", {});
  EXPECT_EQ(Show(pos).substr(0, 1), "[");
  RoomDraw_ResetState();
}

}  // namespace
