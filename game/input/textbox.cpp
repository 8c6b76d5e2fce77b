// The text entry box: the game's one-line text field. Its creator places it, sets its
// fields and locks the typing player's input in the same step; the box keeps the text and
// the caret, applies the length limit and the character filters, grows with its text and
// runs the creator's completion script on commit. Typing reaches it only through the
// editing scripts here, which run with the box as self.
#include "game/input/input.h"
#include "game/text/text.h"

namespace kts {

namespace {
constexpr int kTextBoxFill = 129;   // 50 by 50, centred origin
constexpr int kTextBoxFrame = 160;  // the same size and origin
constexpr double kWhite = 16777215;
constexpr double kBlack = 0;
}  // namespace

KTS_EVENT(obj_text_entry_box, Create, 0) {
  inputId = -1;
  message = "";
  previousMessage = "";
  drawMessage = "";
  cursorPos = 0;
  cursorPosX = -1000;
  cursorPosLastChanged = current_time;
  characterLimit = 10;
  charLimitString = scr_lang_string("textbox_charlimit");
  hiddenTyping = false;
  englishOnly = true;
  numbersOnly = false;
  emptyStringOk = false;
  completionScript = -1;
  for (Value i = 0; i < 4; ++i) vars[i] = 0;
  sizeX = 600;
  defaultSizeX = 600;
  maxSizeX = 1000;
  sizeY = 100;
  scale = 1;
  strScale = 1.6;
  strScaleX = 1;
  backAlpha = 0.9;
  font = scr_lang_get_font_dialog();
  messageStartX = x - sizeX / 2;
  drawX = 0;
  drawY = 0;
  drawWidth = 0;
  drawHeight = 0;
  alpha = 0;
  timeCreated = current_time;
  alarm[1] = 1;
}

KTS_EVENT(obj_text_entry_box, Step, 0) {
  if (message != previousMessage) {
    previousMessage = message;
    scr_textbox_refresh_drawmessage();
  }
  draw_set_font(font);
  alpha = math_lerp_between(0, 1, timeCreated, 100, current_time);

  Value textWidth = string_width(drawMessage) * strScale;
  sizeX = max(defaultSizeX, textWidth + 60);
  if (sizeX > maxSizeX) {
    sizeX = maxSizeX;
    // A box kept narrower than its default by its creator reaches here with no text at
    // all: there is nothing to squeeze then.
    strScaleX = textWidth > 0 ? math_fit_within(textWidth, sizeX - 60) : Value(1);
  } else {
    strScaleX = 1;
  }

  drawX = x + (sizeX - defaultSizeX) / 2;
  drawY = y;
  messageStartX = drawX - sizeX * scale / 2 + 30;
  cursorPosX = messageStartX + scale * string_width(string_copy(drawMessage, 1, cursorPos)) * strScale * strScaleX;
  drawWidth = scale * sizeX;
  drawHeight = scale * sizeY;
}

KTS_EVENT(obj_text_entry_box, Draw, 75) {
  draw_sprite_ext(kTextBoxFill, 0, drawX, drawY, drawWidth / 50, drawHeight / 50, 0, kBlack, alpha * backAlpha);
  draw_sprite_ext(kTextBoxFrame, 0, drawX, drawY, drawWidth / 50, drawHeight / 50, 0, kWhite, alpha);

  if ((current_time - cursorPosLastChanged) % 1000 - 500 < 0) {
    draw_rectangle_color(cursorPosX - 1, y - 20 * scale, cursorPosX + 1, y + 20 * scale, kWhite, kWhite, kWhite, kWhite,
                         false);
  }

  draw_set_font(font);
  scr_align(4);
  draw_text_transformed_color(messageStartX, drawY + scr_lang_get_offset(scale), drawMessage,
                              strScale * scale * strScaleX, strScale * scale, 0, kWhite, kWhite, kWhite, kWhite, alpha);

  if (string_length(message) >= characterLimit && !numbersOnly) {
    scr_lang_draw_string_border(drawX, drawY - (sizeY / 2 + 20) * scale, charLimitString, strScale * scale,
                                strScale * scale, 0, global::pinkColor, alpha, 5, 2);
  }
}

KTS_EVENT(obj_text_entry_box, Alarm, 0) { instance_destroy(); }

Value scr_textbox_add_text(const Value& text) {
  KTS_FRAME(scr_textbox_add_text);
  if (alpha < 1) return undefined;
  Value room = characterLimit - string_length(message);
  if (room <= 0) return undefined;
  Value typed = scr_stringsanitize_computer(text);
  // The cut comes before the filters: characters they drop still use up room.
  typed = string_copy(typed, 1, room);
  if (englishOnly) typed = scr_string_limit_romaji(typed);
  if (numbersOnly) typed = scr_string_limit_digits(typed);
  message = string_insert(typed, message, cursorPos + 1);
  cursorPos += string_length(typed);
  // The caret hides for a moment after typing, then blinks again.
  cursorPosLastChanged = current_time - 510;
  return undefined;
}
KTS_SCRIPT(scr_textbox_add_text);

Value scr_textbox_move_cursor(const Value& n) {
  KTS_FRAME(scr_textbox_move_cursor);
  if (alpha < 1) return undefined;
  cursorPos = math_bound(cursorPos + n, 0, string_length(message));
  cursorPosLastChanged = current_time;
  return undefined;
}
KTS_SCRIPT(scr_textbox_move_cursor);

Value scr_textbox_backspace() {
  KTS_FRAME(scr_textbox_backspace);
  if (alpha < 1) return undefined;
  if (message != "" && cursorPos > 0) {
    message = string_delete(message, cursorPos, 1);
    cursorPos -= 1;
  }
  return undefined;
}
KTS_SCRIPT(scr_textbox_backspace);

Value scr_textbox_delete() {
  KTS_FRAME(scr_textbox_delete);
  if (alpha < 1) return undefined;
  if (message != "") message = string_delete(message, cursorPos + 1, 1);
  return undefined;
}
KTS_SCRIPT(scr_textbox_delete);

Value scr_textbox_select() {
  KTS_FRAME(scr_textbox_select);
  if (alpha < 1) return false;
  // A committed box goes at its next step. A second commit before then (the menus commit
  // every open box when they are left) must not run the completion script again.
  if (alarm[0] > 0) return true;
  if (message == "" && !emptyStringOk) return false;
  if (completionScript >= 0) script_execute(completionScript);
  alarm[0] = 1;
  return true;
}
KTS_SCRIPT(scr_textbox_select);

Value scr_textbox_refresh_drawmessage() {
  KTS_FRAME(scr_textbox_refresh_drawmessage);
  if (hiddenTyping) {
    drawMessage = scr_string_hide(message);
  } else {
    drawMessage = message;
  }
  return undefined;
}
KTS_SCRIPT(scr_textbox_refresh_drawmessage);

}  // namespace kts
