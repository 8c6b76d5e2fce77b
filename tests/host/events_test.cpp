// SDL events translated into host events: key codes and flags, the characters keys
// and text type, mouse, wheel, focus, size, touch and device changes, and the quit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "host/HostEvents.h"
#include "host/HostWindow.h"

namespace {
class HostEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Host_VideoInit());
    Drain();
  }
  void TearDown() override { Host_VideoQuit(); }

  static std::vector<HostEvent> Drain() {
    std::vector<HostEvent> out;
    HostEvent e;
    while (Host_PollEvent(&e)) out.push_back(e);
    return out;
  }
  static std::vector<HostEvent> Push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
    return Drain();
  }
  static std::vector<HostEvent> Key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return Push(e);
  }
  static std::vector<HostEvent> Window(Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return Push(e);
  }
  static std::vector<uint32_t> Chars(const std::vector<HostEvent>& events) {
    std::vector<uint32_t> units;
    for (const HostEvent& e : events)
      if (e.kind == HOST_EVENT_CHAR) units.push_back(e.unit);
    return units;
  }
};
}  // namespace

TEST_F(HostEvents, KeysCarryTheirCodeModifiersAndFlags) {
  std::vector<HostEvent> ev = Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_KEY_DOWN);
  EXPECT_EQ(ev[0].key, 0x11);
  EXPECT_TRUE(ev[0].extended);
  EXPECT_EQ(ev[0].modifiers, HOST_MOD_CTRL);
  EXPECT_FALSE(ev[0].system);
  EXPECT_FALSE(ev[0].repeat);

  ev = Key(SDL_KEYUP, SDL_SCANCODE_RCTRL);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_KEY_UP);
  EXPECT_EQ(ev[0].key, 0x11);
  EXPECT_TRUE(ev[0].extended);

  // Alt makes system key messages, and so does F10 alone.
  ev = Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].key, 115);
  EXPECT_TRUE(ev[0].system);
  EXPECT_EQ(ev[0].modifiers, HOST_MOD_ALT);
  ev = Key(SDL_KEYDOWN, SDL_SCANCODE_F10);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_TRUE(ev[0].system);
  ev = Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT, true);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].key, 'A');
  EXPECT_TRUE(ev[0].repeat);
  EXPECT_EQ(ev[0].modifiers, HOST_MOD_SHIFT);
  EXPECT_TRUE(Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN).empty());  // no virtual key
}

TEST_F(HostEvents, TextInputIsSplitIntoUtf16Units) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, "e\xC3\xA9\xF0\x9F\x98\x80", sizeof e.text.text - 1);
  EXPECT_EQ(Chars(Push(e)), (std::vector<uint32_t>{'e', 0xE9, 0xD83D, 0xDE00}));
}

TEST_F(HostEvents, ControlKeysTypeTheirCharactersAfterTheKeyDown) {
  std::vector<HostEvent> ev = Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_KEY_DOWN);
  EXPECT_EQ(ev[1].kind, HOST_EVENT_CHAR);
  EXPECT_EQ(ev[1].unit, 8u);
  EXPECT_EQ(Chars(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true)), std::vector<uint32_t>{8});  // repeats
  struct Case {
    SDL_Scancode sc;
    Uint16 mod;
    std::vector<uint32_t> chars;
  };
  const Case cases[] = {
      {SDL_SCANCODE_TAB, KMOD_NONE, {9}},         {SDL_SCANCODE_RETURN, KMOD_NONE, {13}},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, {13}},   {SDL_SCANCODE_ESCAPE, KMOD_NONE, {27}},
      {SDL_SCANCODE_RETURN, KMOD_LALT, {}},       // a system key types nothing
      {SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, {}},   // nor does one with Ctrl
      {SDL_SCANCODE_A, KMOD_NONE, {}},            // printable keys type through text input
  };
  for (const Case& c : cases) EXPECT_EQ(Chars(Key(SDL_KEYDOWN, c.sc, c.mod)), c.chars) << SDL_GetScancodeName(c.sc);
  EXPECT_TRUE(Chars(Key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE)).empty());
}

TEST_F(HostEvents, MouseButtonsMotionAndWheel) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = -20;
  e.motion.y = 15;
  std::vector<HostEvent> ev = Push(e);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_MOUSE_MOVE);
  EXPECT_EQ(ev[0].x, -20);
  EXPECT_EQ(ev[0].y, 15);

  const struct {
    Uint8 sdl;
    int button;
  } buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}, {SDL_BUTTON_X1, 4},
                 {SDL_BUTTON_X2, 5}};
  for (auto b : buttons) {
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = b.sdl;
    e.button.x = 7;
    e.button.y = 9;
    ev = Push(e);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, HOST_EVENT_MOUSE_DOWN);
    EXPECT_EQ(ev[0].button, b.button);
    EXPECT_EQ(ev[0].x, 7);
    EXPECT_EQ(ev[0].y, 9);
    e.type = SDL_MOUSEBUTTONUP;
    ev = Push(e);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, HOST_EVENT_MOUSE_UP);
    EXPECT_EQ(ev[0].button, b.button);
  }
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = 9;  // no button of the window procedure
  EXPECT_TRUE(Push(e).empty());

  struct Wheel {
    int y;
    float preciseY;
    Uint32 direction;
    int delta;
  };
  const Wheel wheels[] = {
      {-1, 0.0f, SDL_MOUSEWHEEL_NORMAL, -120},
      {2, 2.0f, SDL_MOUSEWHEEL_NORMAL, 240},
      {0, 0.05f, SDL_MOUSEWHEEL_NORMAL, 6},     // a touchpad's fraction of a notch
      {0, 0.001f, SDL_MOUSEWHEEL_NORMAL, 1},    // still counts by its sign
      {0, -0.001f, SDL_MOUSEWHEEL_NORMAL, -1},
      {1, 1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
  };
  for (const Wheel& w : wheels) {
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = w.y;
    e.wheel.preciseY = w.preciseY;
    e.wheel.direction = w.direction;
    ev = Push(e);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, HOST_EVENT_MOUSE_WHEEL);
    EXPECT_EQ(ev[0].delta, w.delta) << w.y << " " << w.preciseY;
  }
}

TEST_F(HostEvents, WindowCloseFocusAndSize) {
  std::vector<HostEvent> ev = Window(SDL_WINDOWEVENT_CLOSE);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_CLOSE);

  ev = Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_FOCUS);
  EXPECT_TRUE(ev[0].active);
  ev = Window(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_FALSE(ev[0].active);

  ev = Window(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 500);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_SIZE);
  EXPECT_EQ(ev[0].width, 900);
  EXPECT_EQ(ev[0].height, 500);
  EXPECT_EQ(ev[0].state, HOST_WINDOW_RESTORED);  // no window: neither minimised nor maximised
  EXPECT_TRUE(Window(SDL_WINDOWEVENT_MOVED, 1, 1).empty());
}

TEST_F(HostEvents, DeviceChanges) {
  SDL_Event e;
  SDL_zero(e);
  for (Uint32 type : {SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED, SDL_JOYDEVICEADDED,
                      SDL_JOYDEVICEREMOVED}) {
    e.type = type;
    std::vector<HostEvent> ev = Push(e);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, HOST_EVENT_DEVICE_CHANGE);
  }
}

TEST_F(HostEvents, FingersBecomePointerContacts) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 0;  // a real finger id; 0 must not read as a free slot
  std::vector<HostEvent> ev = Push(e);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_POINTER_DOWN);
  const int id = ev[0].id;
  EXPECT_NE(id, 0);
  e.type = SDL_FINGERMOTION;
  ev = Push(e);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_POINTER_MOVE);
  EXPECT_EQ(ev[0].id, id);
  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 0x7FFFFFFF;  // folds onto the same id as 0
  ev = Push(e);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_POINTER_UP);
  EXPECT_EQ(ev[0].id, id);
}

TEST_F(HostEvents, PostedQuitArrivesOnce) {
  Host_PostQuit();
  std::vector<HostEvent> ev = Drain();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, HOST_EVENT_QUIT);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(HostEvents, PushedEventsComeOutInOrderBeforeTheSystemsOwn) {
  HostEvent a;
  a.kind = HOST_EVENT_CHAR;
  a.unit = 'a';
  HostEvent b = a;
  b.unit = 'b';
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Host_PushEvent(a);
  Host_PushEvent(b);
  std::vector<HostEvent> ev = Drain();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].unit, uint32_t('a'));
  EXPECT_EQ(ev[1].unit, uint32_t('b'));
  EXPECT_EQ(ev[2].kind, HOST_EVENT_QUIT);
}

TEST(HostEventsWithoutVideo, AQuitPostedWithoutAnEventQueueIsNotLost) {
  HostEvent e;
  Host_PostQuit();
  ASSERT_TRUE(Host_PollEvent(&e));
  EXPECT_EQ(e.kind, HOST_EVENT_QUIT);
  EXPECT_FALSE(Host_PollEvent(&e));
  // A quit left over when the video services stop belongs to the run that posted it.
  Host_PostQuit();
  Host_VideoQuit();
  EXPECT_FALSE(Host_PollEvent(&e));
}
