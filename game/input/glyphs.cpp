// Glyphs: the picture of a controller button or keyboard key in the glyph sprites, and the
// text drawn on top of it. The PS4 set has a picture for each face button; the standard set
// draws the letter on a blank button.
#include "game/input/input.h"

namespace kts {

namespace {
struct ButtonGlyph {
  double code;
  double standard;
  double ps4;
};
constexpr ButtonGlyph kButtons[] = {
    {32769, 0, 2},   {32770, 0, 3},   {32771, 0, 1},   {32772, 0, 4},   {32773, 7, 11},  {32774, 8, 12},
    {32775, 9, 13},  {32776, 10, 14}, {32777, 22, 23}, {32778, 21, 24}, {32779, 19, 19}, {32780, 20, 20},
    {32781, 15, 15}, {32782, 16, 16}, {32783, 17, 17}, {32784, 18, 18},
};
struct KeyGlyph {
  double code;
  double subimg;
};
constexpr KeyGlyph kKeyPictures[] = {
    {40, 1},  {37, 2},  {39, 3},  {38, 4},  {8, 5},   {18, 6},  {17, 7},  {16, 8},   {160, 8},  {161, 8},
    {46, 9},  {27, 10}, {32, 11}, {13, 12}, {9, 13},  {35, 14}, {36, 15}, {45, 16},  {34, 17},  {33, 18},
    {44, 19},
};
struct KeyText {
  double code;
  const char* text;
};
constexpr KeyText kKeyTexts[] = {
    {111, "/"}, {106, "*"}, {109, "-"}, {107, "+"}, {110, "."}, {186, ";"}, {219, "["}, {220, "\\"},
    {221, "]"}, {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "`"},
};
}  // namespace

Value scr_input_draw_controller_subimg(const Value& button, const Value& ps4) {
  KTS_FRAME(scr_input_draw_controller_subimg);
  for (const ButtonGlyph& b : kButtons) {
    if (button == b.code) return ps4 ? b.ps4 : b.standard;
  }
  return -1;
}
KTS_SCRIPT(scr_input_draw_controller_subimg);

Value scr_input_draw_controller_string(const Value& button, const Value& ps4) {
  KTS_FRAME(scr_input_draw_controller_string);
  if (ps4) return "";
  if (button == 32769) return "A";
  if (button == 32770) return "B";
  if (button == 32771) return "X";
  if (button == 32772) return "Y";
  return "";
}
KTS_SCRIPT(scr_input_draw_controller_string);

Value scr_input_draw_keyboard_subimg(const Value& key) {
  KTS_FRAME(scr_input_draw_keyboard_subimg);
  for (const KeyGlyph& k : kKeyPictures) {
    if (key == k.code) return k.subimg;
  }
  return 0;
}
KTS_SCRIPT(scr_input_draw_keyboard_subimg);

Value scr_input_draw_keyboard_string(const Value& key) {
  KTS_FRAME(scr_input_draw_keyboard_string);
  // Digits, punctuation and capitals have the key code of their own character.
  if (key >= 44 && key <= 58) return chr(key);
  if (key >= 65 && key <= 92) return chr(key);
  if (key >= 96 && key <= 105) return string(key - 96);
  for (const KeyText& k : kKeyTexts) {
    if (key == k.code) return k.text;
  }
  return "";
}
KTS_SCRIPT(scr_input_draw_keyboard_string);

}  // namespace kts
