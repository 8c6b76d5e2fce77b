// The on-screen keyboard for a player typing with a controller: ten keys by five rows under
// or over the box, a highlight the directional actions move, confirm to press the
// highlighted key and four keys a single button presses directly, each with its button's
// glyph under it. It reads its port past the input lock, which the box's creator set.
#include "game/input/input.h"
#include "game/presentation/presentation.h"

namespace kts {

namespace {
constexpr int kKeyboardFill = 129;
constexpr int kKeyboardFrame = 160;
constexpr int kKeySound = 116;
constexpr double kKeyboardWhite = 16777215;

// Plays the key sound at the keyboard.
void key_sound() { scr_play_sound_pos(kKeySound, x, 0); }
}  // namespace

KTS_EVENT(obj_text_entry_controller_control, Create, 0) {
  keyboard_string = "";
  isShift = false;
  isCaps = false;
  inputId = 0;
  textBox = undefined;
  optionNumX = 10;
  optionNumY = 5;
  for (Value i = 0; i < optionNumX * optionNumY; ++i) {
    menuAvailable[i] = true;
    gridChar[i] = "";
  }
  Value layout = "";
  layout += "1~2~3~4~5~6~7~8~9~0~";
  layout += "q~w~e~r~t~y~u~i~o~p~";
  layout += "a~s~d~f~g~h~j~k~l~!~";
  layout += "z~x~c~v~b~n~m~-~_~?~";
  layout += " ~^~ ~ ~ ~ ~<~>~ ~*";
  gridChar = scr_get_list_from_string(layout, "~");
  // Under the space bar and the enter key.
  menuAvailable[42] = false;
  menuAvailable[43] = false;
  menuAvailable[44] = false;
  menuAvailable[48] = false;
  menuOptionNumber = 50;
  menuSelectedAt = -10000;
  for (Value i = 0; i < menuOptionNumber; ++i) {
    gridCharShift[i] = string_upper(gridChar[i]);
    xOffset[i] = 0;
    xSpaceSc[i] = 1;
    inpShortcut[i] = -1;
  }
  cursorPos = 49;
  hoverPos = cursorPos;
  width = 800;
  height = 400;
  backAlpha = 0.9;
  alpha = 1;
  spacingX = 70;
  spacingY = 70;
  charOffset = 0;
  scale = 1;
  strSc = 0.8;
  depth = -15001;
  alarm[1] = 1;

  inpShortcut[40] = 17;  // openItems: shift
  inpShortcut[41] = 14;  // cancel: delete
  xOffset[45] = (-3 * spacingX) / 2;
  xSpaceSc[45] = 4;
  inpShortcut[45] = 16;  // npcTalk: space
  xOffset[49] = -spacingX / 2;
  xSpaceSc[49] = 2;
  inpShortcut[49] = 18;  // pause: enter
}

KTS_EVENT(obj_text_entry_controller_control, Alarm, 1) { scr_mouse_register_observer(width, height, true); }

KTS_EVENT(obj_text_entry_controller_control, Step, 0) {
  if (!instance_exists(textBox)) {
    instance_destroy();
    return;
  }
  // The keyboard's own player typing on the keyboard: the keyboard control takes over.
  if (keyboard_string != "" && inputId == global::playerInputForKeyboard) {
    Value control = instance_create(0, 0, obj_text_entry_keyboard_control);
    inputId.of(control) = inputId;
    textBox.of(control) = textBox;
    instance_destroy();
    return;
  }
  event_inherited();
  cursorPos = hoverPos;

  width = 800 * scale;
  height = 300 * scale;
  mouseob_width = width + 30;
  mouseob_height = height + 30;
  spacingX = width / optionNumX;
  spacingY = height / optionNumY;

  Value h = scr_input_check_iil(4, 0, inputId) - scr_input_check_iil(3, 0, inputId);
  Value v = scr_input_check_iil(2, 0, inputId) - scr_input_check_iil(1, 0, inputId);
  h = math_bound(h, -1, 1);
  v = math_bound(v, -1, 1);
  if (h != 0 || v != 0) {
    cursorPos += h + v * optionNumX;
    if (cursorPos < 0) cursorPos += menuOptionNumber;
    if (cursorPos >= menuOptionNumber) cursorPos -= menuOptionNumber;
    // The keys under the wide ones are stepped over, sideways.
    while (!menuAvailable[cursorPos]) {
      if (h < 0) {
        cursorPos -= 1;
      } else {
        cursorPos += 1;
      }
      if (cursorPos < 0) cursorPos += optionNumX;
      if (cursorPos >= menuOptionNumber) cursorPos -= optionNumX;
    }
    key_sound();
    hoverPos = cursorPos;
  }

  if (current_time - menuSelectedAt > 80) {
    const Value self = id;
    if (scr_input_check_confirm_iil(0, inputId)) {
      scr_tikeyboard_select(cursorPos);
      key_sound();
      menuSelectedAt = current_time;
    }
    // Once a press has committed the box the keyboard is gone: no later press of the same
    // step may edit or commit the box again.
    for (Value i = 0; i < 50 && instance_exists(self); ++i) {
      if (inpShortcut[i] >= 0 && scr_input_check_iil(inpShortcut[i], 0, inputId)) {
        scr_tikeyboard_select(i);
        key_sound();
      }
    }
  }
}

KTS_EVENT(obj_text_entry_controller_control, Draw, 75) {
  Value w = width + 50;
  Value h = height + 50;
  draw_sprite_ext(kKeyboardFill, 0, x, y, w / 50, h / 50, 0, 0, alpha * backAlpha);
  draw_sprite_ext(kKeyboardFrame, 0, x, y, w / 50, h / 50, 0, kKeyboardWhite, alpha);
  draw_set_font(fnt_plain);
  scr_align(5);

  Value startX = x - width / 2 + spacingX / 2;
  Value startY = y - height / 2 + spacingY / 2;
  for (Value row = 0; row < 5; ++row) {
    for (Value column = 0; column < 10; ++column) {
      Value i = row * 10 + column;
      Value kx = startX + column * spacingX;
      Value ky = startY + row * spacingY;
      Value cx = kx + xOffset[i] * scale;
      if (i == cursorPos) {
        Value hw = spacingX * xSpaceSc[i] / 2;
        draw_rectangle_color(cx - hw, ky - spacingY / 2, cx + hw, ky + spacingY / 2, kKeyboardWhite, kKeyboardWhite,
                             kKeyboardWhite, kKeyboardWhite, false);
        draw_rectangle_color(cx - hw + 2, ky - spacingY / 2 + 2, cx + hw - 2, ky + spacingY / 2 - 2, 0, 0, 0, 0, false);
      }
      Value colour = kKeyboardWhite;
      if (isCaps) colour = global::pinkColor;
      Value label;
      Value factor = 1;
      if (i == 40) {
        label = "SHFT";
        factor = 0.45;
      } else if (i == 41) {
        label = "DEL";
        factor = 0.45;
      } else if (i == 45) {
        label = "SPACE";
      } else if (i == 49) {
        label = "ENTER";
        factor = 0.6;
      } else if (isShift || isCaps) {
        label = gridCharShift[i];
      } else {
        label = gridChar[i];
      }
      draw_text_transformed_color(cx, ky + charOffset * scale, label, factor * scale * strSc, scale * strSc, 0, colour,
                                  colour, colour, colour, alpha);
      if (inpShortcut[i] >= 0) {
        scr_input_draw_sprite(inpShortcut[i], inputId, cx, ky + 70 * scale, scale, kKeyboardWhite, alpha);
      }
    }
  }
}

}  // namespace kts
