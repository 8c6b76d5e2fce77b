// Keyboard and mouse state driven frame by frame through the window procedure
// handlers, as the host's event pump drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/IO/IO.h"
#include "fixtures/InputScript.h"
#include "Window.h"

namespace {
class IOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IO_Init();
    g_Window = GameWindow{};
    for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};
  }
};

struct KeyFrame {
  int down, pressed, released;
  bool operator==(const KeyFrame& o) const {
    return down == o.down && pressed == o.pressed && released == o.released;
  }
};
std::ostream& operator<<(std::ostream& os, const KeyFrame& f) {
  return os << "{down " << f.down << ", pressed " << f.pressed << ", released " << f.released << "}";
}

std::vector<KeyFrame> KeyTrace(InputScript& s, int key) {
  std::vector<KeyFrame> trace;
  s.Run([&](int) { trace.push_back({IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)}); });
  return trace;
}

std::u16string TypedText() {
  std::u16string s;
  for (int i = 0; i < IO_TEXT_SIZE && g_IO.current.text[i]; ++i) s += char16_t(g_IO.current.text[i]);
  return s;
}
}  // namespace

TEST_F(IOTest, KeyTransitionsAcrossFrames) {
  const int A = 'A';
  struct Case {
    const char* name;
    InputScript script;
    std::vector<KeyFrame> expected;
  };
  std::vector<Case> cases;
  cases.push_back({"held over frames", InputScript().Frame().KeyDown(A).Frame().Frame().KeyUp(A).Frame(),
                   {{1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}});
  cases.push_back({"down and up between two frames", InputScript().Frame().KeyDown(A).KeyUp(A).Frame(),
                   {{0, 1, 1}, {0, 0, 0}}});
  cases.push_back({"auto-repeat presses once",
                   InputScript().Frame().KeyDown(A).Frame().KeyRepeat(A).Frame().KeyRepeat(A).KeyRepeat(A),
                   {{1, 1, 0}, {1, 0, 0}, {1, 0, 0}}});
  cases.push_back({"up then down again in one frame", InputScript().Frame().KeyDown(A).Frame().KeyUp(A).KeyDown(A),
                   {{1, 1, 0}, {1, 1, 1}}});
  for (Case& c : cases) {
    IO_Init();
    EXPECT_EQ(KeyTrace(c.script, A), c.expected) << c.name;
  }
}

TEST_F(IOTest, CurrentKeyFallsBackToTheOlderHeldKey) {
  const int A = 'A', B = 'B';
  InputScript s;
  s.Frame().KeyDown(A).Frame().KeyDown(B).Frame().KeyUp(B).Frame().KeyUp(A);
  std::vector<std::pair<int, int>> seen;  // keyboard_key, keyboard_lastkey
  s.Run([&](int) { seen.emplace_back(IO_GetKeyboardKey(), IO_GetLastKey()); });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{A, A}, {B, B}, {A, B}, {0, B}}));
}

TEST_F(IOTest, LowCodesAreRecordedAndMappedKeysAboveTheTableDropped) {
  IO_SetKeyMap('Q', 'W');
  IO_SetKeyMap('Z', 300);
  InputScript s;
  s.Frame().KeyDown(5).KeyDown('Q').KeyDown('Z');
  s.Run(nullptr);
  EXPECT_TRUE(IO_KeyDown(5));
  EXPECT_TRUE(IO_KeyDown('W'));
  EXPECT_FALSE(IO_KeyDown('Q'));
  EXPECT_FALSE(IO_KeyDown('Z'));
  EXPECT_EQ(IO_GetKeyboardKey(), 'W');  // 'Z' mapped past 255 never arrived
  EXPECT_EQ(IO_GetKeyMap(300), 300);
}

TEST_F(IOTest, CtrlAndAltReportTheirSideAfterTheGenericKey) {
  InputScript s;
  s.Frame().KeyDown(17, true).Frame().KeyUp(17, true).KeyDown(18);
  s.Feed(0);
  EXPECT_EQ(g_IO.pending.previousKey, 0x11);
  EXPECT_EQ(g_IO.pending.lastKey, 0xA3);
  IO_Update();
  EXPECT_TRUE(IO_KeyDown(0x11));
  EXPECT_TRUE(IO_KeyDown(0xA3));
  EXPECT_FALSE(IO_KeyDown(0xA2));
  s.Feed(1);
  IO_Update();
  EXPECT_TRUE(IO_KeyReleased(0x11));
  EXPECT_TRUE(IO_KeyReleased(0xA3));
  EXPECT_TRUE(IO_KeyPressed(0x12));
  EXPECT_TRUE(IO_KeyPressed(0xA4));
  EXPECT_EQ(IO_GetLastKey(), 0xA4);
}

TEST_F(IOTest, ShiftSidesAreDerivedAtTheSnapshot) {
  InputScript s;
  s.Frame().KeyDown(16).Frame().Frame().KeyUp(16).Frame();
  std::vector<KeyFrame> left, right;
  s.Run([&](int) {
    left.push_back({IO_KeyDown(160), IO_KeyPressed(160), IO_KeyReleased(160)});
    right.push_back({IO_KeyDown(161), IO_KeyPressed(161), IO_KeyReleased(161)});
  });
  EXPECT_EQ(left, (std::vector<KeyFrame>{{1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}));
  EXPECT_EQ(right, (std::vector<KeyFrame>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));

  InputScript r;
  r.Frame().KeyDown(16, true);
  r.Run(nullptr);
  EXPECT_TRUE(IO_KeyPressed(161));
  EXPECT_FALSE(IO_KeyDown(160));
}

TEST_F(IOTest, TypedText) {
  InputScript s;
  s.Frame().Text("ab").Char(8).Char('c').Char(13);
  s.Run(nullptr);
  EXPECT_EQ(TypedText(), u"ac");
  EXPECT_EQ(IO_Keyboard_GetLastChar(), 13);  // control characters only change the last character

  IO_Clear();
  InputScript bs;
  bs.Frame().Char(8);
  bs.Run(nullptr);
  EXPECT_EQ(TypedText(), u"");
  EXPECT_EQ(g_IO.textLength, 0);
  EXPECT_EQ(IO_Keyboard_GetLastChar(), 8);

  IO_Clear();
  InputScript astral;
  astral.Frame().Text("x\xF0\x9F\x98\x80");  // U+1F600 arrives as its surrogate pair
  astral.Run(nullptr);
  EXPECT_EQ(TypedText(), u"x\U0001F600");
  EXPECT_EQ(g_IO.textLength, 3);
  EXPECT_EQ(IO_Keyboard_GetLastChar(), 0xDE00);
}

TEST_F(IOTest, FullTextRestartsAndKeepsAcceptingCharacters) {
  InputScript s;
  s.Frame().Char('a');
  for (int i = 1; i < IO_TEXT_TYPED_MAX; ++i) s.Char('x');
  s.Run(nullptr);
  ASSERT_EQ(g_IO.textLength, IO_TEXT_TYPED_MAX);
  InputScript more;
  more.Frame().Char('y').Char('z');
  more.Run(nullptr);
  EXPECT_EQ(TypedText(), u"ayz");
  EXPECT_EQ(g_IO.textLength, 3);
  for (int i = 3; i < IO_TEXT_SIZE; ++i) ASSERT_EQ(g_IO.current.text[i], 0u) << i;
}

TEST_F(IOTest, MouseButtonsWheelAndPosition) {
  InputScript s;
  s.Frame().MouseDown(2, 10, 20).MouseUp(2, 10, 20)  // a click inside one frame
      .Frame().MouseDown(1, 5, 6).MouseMove(-3, 70000)
      .Frame().Wheel(120).Wheel(240)
      .Frame().MouseUp(1, 5, 6);
  struct F {
    int down1, pressed1, released1, pressed2, released2, button, last, wheelUp;
  };
  std::vector<F> seen;
  s.Run([&](int) {
    seen.push_back({IO_Mouse_Button_Down(1, 0), IO_Mouse_Button_Pressed(1, 0), IO_Mouse_Button_Released(1, 0),
                    IO_Mouse_Button_Pressed(2, 0), IO_Mouse_Button_Released(2, 0), IO_Mouse_GetButton(0),
                    IO_Mouse_GetLastButton(0), IO_MouseWheelUp(0)});
  });
  ASSERT_EQ(seen.size(), 4u);
  // Click between frames: only released, and mouse_button back to 0.
  EXPECT_EQ(seen[0].pressed2, 0);
  EXPECT_EQ(seen[0].released2, 1);
  EXPECT_EQ(seen[0].button, 0);
  EXPECT_EQ(seen[0].last, 2);
  EXPECT_EQ(seen[1].down1 + seen[1].pressed1, 2);
  EXPECT_EQ(seen[1].button, 1);
  EXPECT_EQ(seen[2].down1, 1);
  EXPECT_EQ(seen[2].pressed1, 0);
  EXPECT_EQ(seen[2].wheelUp, 1);  // two notches, one flag
  EXPECT_EQ(seen[3].wheelUp, 0);
  EXPECT_EQ(seen[3].released1, 1);
  // Positions are signed 16-bit, and device 0, the window copy and slot 0 agree.
  EXPECT_EQ(g_IO.current.x[0], -3);
  EXPECT_EQ(g_IO.current.y[0], int16_t(70000));
  EXPECT_EQ(g_IO.current.windowMouseY, int16_t(70000));
  EXPECT_EQ(g_TouchPointers[0].x, -3);
}

TEST_F(IOTest, ScriptSetButtonNeedsAButtonAndLastsUntilTheSnapshot) {
  InputScript s;
  s.Frame().MouseDown(2).Frame();
  s.Feed(0);
  IO_Update();
  IO_Mouse_SetButton(0, 0);
  EXPECT_EQ(IO_Mouse_GetButton(0), 2);
  IO_Mouse_SetButton(3, 0);
  EXPECT_EQ(IO_Mouse_GetButton(0), 3);
  IO_Mouse_SetButton(3, 10);  // no such device
  IO_Update();
  EXPECT_EQ(IO_Mouse_GetButton(0), 2);
}

TEST_F(IOTest, TouchContactInSlotTwoDrivesDeviceTwo) {
  InputScript s;
  s.Frame().PointerDown(11, 1, 1).PointerDown(12, 2, 2).PointerDown(13, 30, 40)
      .Frame().PointerMove(13, 31, 41)
      .Frame()
      .Frame().PointerUp(13, 32, 42)
      .Frame();
  std::vector<KeyFrame> dev2;
  s.Run([&](int) {
    dev2.push_back({IO_Mouse_Button_Down(1, 2), IO_Mouse_Button_Pressed(1, 2), IO_Mouse_Button_Released(1, 2)});
  });
  EXPECT_EQ(dev2, (std::vector<KeyFrame>{{1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}));
  EXPECT_EQ(g_IO.current.x[2], 32);
  EXPECT_EQ(g_IO.current.y[2], 42);
  EXPECT_FALSE(IO_Mouse_Button_Down(1, 0));  // slot 0's contact is not the mouse
}

TEST_F(IOTest, LosingFocusClearsHeldKeysWithoutARelease) {
  InputScript s;
  s.Frame().KeyDown('A').Text("hi").MouseDown(1).Frame().Focus(false).Frame();
  std::vector<KeyFrame> a;
  s.Run([&](int) { a.push_back({IO_KeyDown('A'), IO_KeyPressed('A'), IO_KeyReleased('A')}); });
  EXPECT_EQ(a, (std::vector<KeyFrame>{{1, 1, 0}, {0, 0, 0}, {0, 0, 0}}));
  EXPECT_FALSE(IO_Mouse_Button_Down(1, 0));
  EXPECT_EQ(IO_GetLastKey(), 0);
  EXPECT_EQ(TypedText(), u"hi");  // typed text survives activation changes
  EXPECT_FALSE(Window_IsKeyHeld('A'));
}

TEST_F(IOTest, ClearLeavesTouchDevicesAlone) {
  InputScript s;
  s.Frame().KeyDown('A').Text("x").MouseDown(1).MouseDown(3).Wheel(-120);
  s.Frame().PointerDown(1, 0, 0).PointerDown(2, 7, 8);  // slots 1 and 2 (the mouse holds slot 0)
  s.Run(nullptr);
  ASSERT_TRUE(IO_Mouse_Button_Down(1, 2));
  IO_Clear();
  EXPECT_FALSE(IO_KeyDown('A'));
  EXPECT_EQ(TypedText(), u"");
  EXPECT_EQ(IO_Mouse_GetLastButton(0), 0);
  EXPECT_FALSE(IO_Mouse_Button_Down(3, 0));
  EXPECT_TRUE(IO_Mouse_Button_Down(1, 2));
  IO_Update();  // nothing pending survived either
  EXPECT_FALSE(IO_KeyDown('A'));
  EXPECT_FALSE(IO_Mouse_Button_Down(1, 0));

  IO_Mouse_ClearDevice(2);
  EXPECT_FALSE(IO_Mouse_Button_Down(1, 2));
  IO_Mouse_ClearDevice(-1);
  IO_Mouse_ClearDevice(10);
}

TEST_F(IOTest, AccessorsRejectOutOfRangeArguments) {
  for (int button : {-1, 0, 6})
    for (int device : {-1, 0, 10}) {
      EXPECT_FALSE(IO_Mouse_Button_Down(button, device));
      IO_Mouse_Clear_Button(button, device);
    }
  EXPECT_FALSE(IO_KeyDown(256));
  EXPECT_FALSE(IO_KeyPressed(-1));
  EXPECT_FALSE(IO_MouseWheelDown(10));
  EXPECT_EQ(IO_Mouse_GetButton(-1), 0);
}

TEST_F(IOTest, LastCharSetterKeepsASignExtendedByte) {
  IO_Keyboard_SetLastChar(0x1C8);
  EXPECT_EQ(IO_Keyboard_GetLastChar(), -56);
  EXPECT_EQ(g_IO.pending.lastChar, -56);
  IO_Keyboard_SetLastChar('a');
  IO_Update();
  EXPECT_EQ(IO_Keyboard_GetLastChar(), 'a');
}

TEST_F(IOTest, VirtualKeyRecords) {
  for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) {
    VirtualKey* k = IO_VirtualKey_Alloc();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->slot, i);
    k->flags = VIRTUALKEY_IN_USE;
  }
  EXPECT_EQ(IO_VirtualKey_Alloc(), nullptr);
  IO_VirtualKey_Delete(40);
  IO_VirtualKey_Delete(128);
  IO_VirtualKey_Delete(-1);
  EXPECT_EQ(IO_VirtualKey_Alloc(), &g_IO.virtualKeys[40]);
  IO_VirtualKey_ClearAll();
  EXPECT_EQ(IO_VirtualKey_Alloc(), &g_IO.virtualKeys[0]);
}
