// SDL events through the host's pump into the window procedure handlers and the
// input state.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "Files/IO/IO.h"
#include "Window.h"
#include "host/HostWindow.h"

namespace {
class HostEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Host_VideoInit());
    IO_Init();
    g_Window = GameWindow{};
    for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};
    Host_PumpEvents();
  }
  void TearDown() override { Host_VideoQuit(); }

  static bool Key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    return Host_PumpEvents();
  }
  static void Text(const char* utf8) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
    Host_PumpEvents();
  }
  static void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
    Host_PumpEvents();
  }
  static std::u16string Typed() {
    std::u16string s;
    for (int i = 0; g_IOPending.text[i]; ++i) s += char16_t(g_IOPending.text[i]);
    return s;
  }
};
}  // namespace

TEST_F(HostEvents, RightCtrlReportsControlThenRightControl) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
  EXPECT_EQ(g_IOPending.previousKey, 0x11);
  EXPECT_EQ(g_IOPending.lastKey, 0xA3);
  EXPECT_TRUE(g_IOPending.keyDown[0x11]);
  EXPECT_TRUE(g_IOPending.keyDown[0xA3]);
  Key(SDL_KEYUP, SDL_SCANCODE_RCTRL);
  EXPECT_TRUE(g_IOPending.keyReleased[0xA3]);
  Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
  EXPECT_EQ(g_IOPending.previousKey, 0x12);
  EXPECT_EQ(g_IOPending.lastKey, 0xA4);
}

TEST_F(HostEvents, AltF4ClosesThroughTheClosePath) {
  testing::internal::CaptureStdout();
  const bool quit = Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "###game_end###254\n");
  // The quit was posted while the pump ran; it may be taken then or next time.
  EXPECT_TRUE(quit || Host_PumpEvents());
  EXPECT_FALSE(g_IOPending.keyDown[0x73]);
}

TEST_F(HostEvents, WindowCloseButtonLogsAndQuits) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  testing::internal::CaptureStdout();
  SDL_PushEvent(&e);
  bool quit = Host_PumpEvents();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "###game_end###254\n");
  EXPECT_TRUE(quit || Host_PumpEvents());
}

TEST_F(HostEvents, TextInputIsSplitIntoUtf16Units) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_E);
  Text("e\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Typed(), u"e\u00E9\U0001F600");
  EXPECT_EQ(g_IOPending.lastChar, 0xDE00);
}

TEST_F(HostEvents, ControlKeysTypeTheirCharacters) {
  Text("ab");
  Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(Typed(), u"a");
  EXPECT_EQ(g_IOPending.lastChar, 8);
  Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true);  // repeats type again
  EXPECT_EQ(Typed(), u"");
  struct Case {
    SDL_Scancode sc;
    int ch;
  };
  for (Case c : {Case{SDL_SCANCODE_TAB, 9}, Case{SDL_SCANCODE_RETURN, 13}, Case{SDL_SCANCODE_KP_ENTER, 13},
                 Case{SDL_SCANCODE_ESCAPE, 27}}) {
    g_IOPending.lastChar = 0;
    Key(SDL_KEYDOWN, c.sc);
    EXPECT_EQ(g_IOPending.lastChar, c.ch) << SDL_GetScancodeName(c.sc);
  }
  g_IOPending.lastChar = 0;
  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);  // a system key types nothing
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  EXPECT_EQ(g_IOPending.lastChar, 0);
}

TEST_F(HostEvents, MouseButtonsMotionAndWheel) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = -20;
  e.motion.y = 15;
  Push(e);
  EXPECT_EQ(g_IOPending.mouseX, -20);
  EXPECT_EQ(g_IOPending.mouseY, 15);

  const struct {
    Uint8 sdl;
    int button;
  } buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}, {SDL_BUTTON_X1, 4},
                 {SDL_BUTTON_X2, 5}};
  for (auto b : buttons) {
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = b.sdl;
    Push(e);
    EXPECT_EQ(g_IOPending.lastButton, b.button);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    EXPECT_TRUE(g_IOPending.buttonReleased[b.button - 1]);
  }
  EXPECT_EQ(g_Window.mouseCaptureCount, 0);

  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  Push(e);
  EXPECT_TRUE(g_IOPending.wheelDown);
  EXPECT_FALSE(g_IOPending.wheelUp);
  e.wheel.y = 0;
  e.wheel.preciseY = 0.05f;  // a touchpad's fraction of a notch still counts
  Push(e);
  EXPECT_TRUE(g_IOPending.wheelUp);
  IO_Update();
  e.wheel.y = 1;
  e.wheel.preciseY = 1.0f;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(e);
  EXPECT_TRUE(g_IOPending.wheelDown);
  EXPECT_FALSE(g_IOPending.wheelUp);
}

TEST_F(HostEvents, FocusLossRequestsAPauseAndClearsKeys) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  EXPECT_TRUE(g_Window.hasFocus);
  EXPECT_FALSE(Window_TakePauseRequest());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  EXPECT_FALSE(g_Window.hasFocus);
  EXPECT_TRUE(Window_TakePauseRequest());
  EXPECT_FALSE(g_IOPending.keyDown['A']);
}

TEST_F(HostEvents, SizeChangeAndDeviceChange) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 900;
  e.window.data2 = 500;
  Push(e);
  EXPECT_EQ(g_Window.newClientWidth, 900);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);

  static int changes;
  changes = 0;
  Window_SetDeviceChangeHandler([] { ++changes; });
  SDL_zero(e);
  e.type = SDL_CONTROLLERDEVICEADDED;
  Push(e);
  e.type = SDL_JOYDEVICEREMOVED;
  Push(e);
  Window_SetDeviceChangeHandler(nullptr);
  EXPECT_EQ(changes, 2);
}

TEST_F(HostEvents, FingersFeedThePointerTable) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 0;  // a real finger id; 0 must not read as a free slot
  Push(e);
  EXPECT_EQ(g_TouchPointers[0].state, TOUCH_POINTER_DOWN);
  EXPECT_NE(g_TouchPointers[0].id, 0);
  EXPECT_EQ(g_IOPending.pointerFlags[0], 1);
  e.type = SDL_FINGERMOTION;
  Push(e);
  EXPECT_EQ(g_TouchPointers[0].state, TOUCH_POINTER_MOVED);
  e.type = SDL_FINGERUP;
  Push(e);
  EXPECT_EQ(g_TouchPointers[0].state, 0);
  EXPECT_EQ(g_IOPending.pointerFlags[0], 0);
}
