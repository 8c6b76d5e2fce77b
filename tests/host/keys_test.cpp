// Scancode to key code table and the UTF-8 to UTF-16 split of typed text.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/HostKeys.h"

TEST(HostKeys, ScancodeTable) {
  struct Case {
    SDL_Scancode sc;
    int key;
    bool extended;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A', false},          {SDL_SCANCODE_M, 'M', false},
      {SDL_SCANCODE_Z, 'Z', false},          {SDL_SCANCODE_0, '0', false},
      {SDL_SCANCODE_1, '1', false},          {SDL_SCANCODE_9, '9', false},
      {SDL_SCANCODE_F1, 0x70, false},        {SDL_SCANCODE_F12, 0x7B, false},
      {SDL_SCANCODE_F24, 0x87, false},       {SDL_SCANCODE_LEFT, 0x25, true},
      {SDL_SCANCODE_UP, 0x26, true},         {SDL_SCANCODE_RIGHT, 0x27, true},
      {SDL_SCANCODE_DOWN, 0x28, true},       {SDL_SCANCODE_LSHIFT, 0x10, false},
      {SDL_SCANCODE_RSHIFT, 0x10, true},     {SDL_SCANCODE_LCTRL, 0x11, false},
      {SDL_SCANCODE_RCTRL, 0x11, true},      {SDL_SCANCODE_LALT, 0x12, false},
      {SDL_SCANCODE_RALT, 0x12, true},       {SDL_SCANCODE_LGUI, 0x5B, true},
      {SDL_SCANCODE_KP_0, 0x60, false},      {SDL_SCANCODE_KP_9, 0x69, false},
      {SDL_SCANCODE_KP_PERIOD, 0x6E, false}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, true},
      {SDL_SCANCODE_KP_MULTIPLY, 0x6A, false}, {SDL_SCANCODE_KP_ENTER, 0x0D, true},
      {SDL_SCANCODE_RETURN, 0x0D, false},    {SDL_SCANCODE_ESCAPE, 0x1B, false},
      {SDL_SCANCODE_SPACE, 0x20, false},     {SDL_SCANCODE_BACKSPACE, 0x08, false},
      {SDL_SCANCODE_DELETE, 0x2E, true},     {SDL_SCANCODE_SEMICOLON, 0xBA, false},
      {SDL_SCANCODE_GRAVE, 0xC0, false},     {SDL_SCANCODE_UNKNOWN, 0, false},
  };
  for (const Case& c : cases) {
    const HostKey k = Host_ScancodeToKey(c.sc, true);
    EXPECT_EQ(k.key, c.key) << SDL_GetScancodeName(c.sc);
    EXPECT_EQ(k.extended, c.extended) << SDL_GetScancodeName(c.sc);
  }
  EXPECT_EQ(Host_ScancodeToKey(-1, true).key, 0);
  EXPECT_EQ(Host_ScancodeToKey(SDL_NUM_SCANCODES, true).key, 0);
}

TEST(HostKeys, KeypadWithoutNumLockGivesNavigationKeys) {
  EXPECT_EQ(Host_ScancodeToKey(SDL_SCANCODE_KP_1, false).key, 0x23);       // End
  EXPECT_EQ(Host_ScancodeToKey(SDL_SCANCODE_KP_8, false).key, 0x26);       // Up
  EXPECT_FALSE(Host_ScancodeToKey(SDL_SCANCODE_KP_8, false).extended);     // unlike the arrow keys
  EXPECT_EQ(Host_ScancodeToKey(SDL_SCANCODE_KP_PERIOD, false).key, 0x2E);  // Delete
  EXPECT_EQ(Host_ScancodeToKey(SDL_SCANCODE_KP_PLUS, false).key, 0x6B);    // unaffected
}

TEST(HostKeys, ControlCharactersOfKeys) {
  EXPECT_EQ(Host_KeyControlChar(SDL_SCANCODE_BACKSPACE), 8);
  EXPECT_EQ(Host_KeyControlChar(SDL_SCANCODE_TAB), 9);
  EXPECT_EQ(Host_KeyControlChar(SDL_SCANCODE_RETURN), 13);
  EXPECT_EQ(Host_KeyControlChar(SDL_SCANCODE_KP_ENTER), 13);
  EXPECT_EQ(Host_KeyControlChar(SDL_SCANCODE_ESCAPE), 27);
  EXPECT_EQ(Host_KeyControlChar(SDL_SCANCODE_A), 0);
}

namespace {
std::vector<uint16_t> Split(const char* text) {
  std::vector<uint16_t> out(Host_Utf8ToUtf16(text, nullptr, 0));
  EXPECT_EQ(Host_Utf8ToUtf16(text, out.data(), out.size()), out.size());
  return out;
}
}  // namespace

TEST(HostKeys, Utf8ToUtf16) {
  using V = std::vector<uint16_t>;
  EXPECT_EQ(Split(""), V{});
  EXPECT_EQ(Split("aZ"), (V{'a', 'Z'}));
  EXPECT_EQ(Split("\xC3\xA9"), V{0xE9});                         // é
  EXPECT_EQ(Split("\xE2\x82\xAC"), V{0x20AC});                   // €
  EXPECT_EQ(Split("\xF0\x9F\x98\x80"), (V{0xD83D, 0xDE00}));     // U+1F600
  EXPECT_EQ(Split("\xF4\x8F\xBF\xBF"), (V{0xDBFF, 0xDFFF}));     // U+10FFFF
  // Malformed input: one replacement per bad byte, decoding goes on.
  EXPECT_EQ(Split("\xFFq"), (V{0xFFFD, 'q'}));
  EXPECT_EQ(Split("\xC3q"), (V{0xFFFD, 'q'}));                   // truncated
  EXPECT_EQ(Split("\xE2\x82"), (V{0xFFFD, 0xFFFD}));             // cut at the end
  EXPECT_EQ(Split("\xC0\xAF"), (V{0xFFFD, 0xFFFD}));             // overlong
  EXPECT_EQ(Split("\xED\xA0\x80"), (V{0xFFFD, 0xFFFD, 0xFFFD})); // encoded surrogate
  EXPECT_EQ(Split("\xF4\x90\x80\x80"), (V{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}));  // past U+10FFFF
}

TEST(HostKeys, Utf8ToUtf16NeverWritesPastCapacity) {
  uint16_t out[3] = {0, 0, 0x7777};
  EXPECT_EQ(Host_Utf8ToUtf16("a\xF0\x9F\x98\x80", out, 2), 3u);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0xD83D);
  EXPECT_EQ(out[2], 0x7777);
}
