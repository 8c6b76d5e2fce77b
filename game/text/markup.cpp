// Texts with colour markup, drawn piece by piece: dialogue in the dialog style, and item
// descriptions in the font the caller set. Both reveal the raw text up to a count (the
// typewriter effect), turn highlight braces into colour tags, split at tags and "#", and
// return what was revealed without markup. Neither touches the font or the alignment;
// both put the draw colour and alpha back.
#include "game/text/text.h"

#include <cstdlib>

namespace kts {

// A number field of a tag. Tags come from sheets, and real() stops the game on a word:
// a field that does not spell a number reads 0, so a bad tag draws black and the
// dialogue goes on.
static Value tag_number(const Value& field) {
  const char* t = field.Text();
  if (!t) return real(field);
  while (*t == ' ') ++t;
  const char* p = t;
  if (*p == '-' || *p == '+') ++p;
  bool digits = false, point = false;
  for (; *p && *p != ' '; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = true;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return 0;
    }
  }
  while (*p == ' ') ++p;
  if (!digits || *p) return 0;
  return std::strtod(t, nullptr);
}

// A colour given as digits is that number; any other text names an asset.
static Value tag_colour(const Value& field) {
  if (string_digits(field) != field) return asset_get_index(field);
  return tag_number(field);
}

// Splits a prepared text (one that begins with a colour tag) into segments at tags and
// "#", evaluates each segment's tag and draws its text at its pen position with both
// scales s; the text of every segment, joined, is the result.
static Value draw_segments(const Value& x, const Value& y, Value remaining, const Value& s) {
  Value segTag, segText;
  Value colour = draw_get_colour();
  Value penX = 0, penY = 0;
  Value lineBreak = false;
  Value output = "";
  Value K = 0;
  while (remaining != "") {
    // 1. The tag: written at the front, or the last one again after a line break.
    if (string_pos("[$=", remaining) == 1) {
      Value close = string_pos("]", remaining);
      if (close == 0) {
        // A tag cut by the reveal count: the rest is not drawn yet.
        break;
      }
      segTag[K] = string_copy(remaining, 4, close - 4);
      remaining = string_delete(remaining, 1, close);
    } else {
      segTag[K] = segTag[K - 1];
    }
    lineBreak = false;
    // 2. The text, up to the next tag or line break.
    Value nextTag = string_pos("[$=", remaining);
    Value candidate = remaining;
    if (nextTag > 0) candidate = string_copy(remaining, 1, nextTag - 1);
    if (string_pos("#", candidate) > 0) {
      Value mark = string_pos("#", remaining);
      segText[K] = string_copy(remaining, 1, mark - 1);
      lineBreak = true;
      remaining = string_delete(remaining, 1, mark);
    } else if (nextTag > 0) {
      segText[K] = string_copy(remaining, 1, nextTag - 1);
      remaining = string_delete(remaining, 1, nextTag - 1);
    } else {
      segText[K] = remaining;
      remaining = "";
    }
    // 3. The tag's colour, or an underline under the text.
    Value tag = segTag[K];
    Value text = segText[K];
    if (string_pos("rgb", tag) == 1 || string_pos("make_color_rgb", tag) == 1) {
      if (string_pos("make_color_rgb(", tag) == 1) {
        tag = string_delete(tag, 1, 15);
      } else {
        tag = string_delete(tag, 1, 4);
      }
      tag = string_replace(tag, ")", "");
      colour = make_color_rgb(tag_number(string_extract(tag, ",", 0)), tag_number(string_extract(tag, ",", 1)),
                              tag_number(string_extract(tag, ",", 2)));
    } else if (string_pos("hsv", tag) == 1 || string_pos("make_color_hsv", tag) == 1) {
      if (string_pos("make_color_hsv", tag) == 1) {
        tag = string_delete(tag, 1, 15);
      } else {
        tag = string_delete(tag, 1, 4);
      }
      tag = string_replace(tag, ")", "");
      colour = make_color_hsv(tag_number(string_extract(tag, ",", 0)), tag_number(string_extract(tag, ",", 1)),
                              tag_number(string_extract(tag, ",", 2)));
    } else if (string_pos("merge_color", tag) == 1) {
      tag = string_delete(tag, 1, 12);
      tag = string_replace(tag, ")", "");
      Value a = string_extract(tag, ",", 0);
      Value b = string_extract(tag, ",", 1);
      colour = merge_color(tag_colour(a), tag_colour(b), tag_number(string_extract(tag, ",", 2)));
    } else if (string_pos("u", tag) == 1) {
      tag = string_delete(tag, 1, 2);
      tag = string_replace(tag, ")", "");
      Value offset = tag_number(string_extract(tag, ",", 0));
      Value thickness = tag_number(string_extract(tag, ",", 1));
      Value h = string_height(text);
      Value w = string_width(text);
      draw_line_width(x + penX, y + penY + h + offset, x + penX + w, y + penY + h + offset, thickness);
    } else {
      colour = tag_colour(tag);
    }
    // 4. to 7. Draw, advance, break the line.
    draw_set_colour(colour);
    draw_text_transformed(x + penX, y + penY, text, s, s, 0);
    penX += string_width(text) * s;
    output += text;
    if (lineBreak) {
      penX = 0;
      penY += string_height("A") * s;
    }
    ++K;
  }
  return output;
}

Value scr_lang_draw_dialog(Value x, Value y, Value text, Value colour, Value alpha, Value scale,
                           Value count) {
  KTS_FRAME(scr_lang_draw_dialog);
  Value s = scr_lang_get_scale_dialog(scale);
  text = string_copy(text, 1, floor(count));
  text = "[$=" + string(colour) + "]" + text;
  Value base = "[$=" + string(colour) + "]";
  text = string_replace_all(text, "{{{", "[$=" + string(global::dialogHighlightColor[2]) + "]");
  text = string_replace_all(text, "}}}", base);
  text = string_replace_all(text, "{{", "[$=" + string(global::dialogHighlightColor[1]) + "]");
  text = string_replace_all(text, "}}", base);
  text = string_replace_all(text, "{", "[$=" + string(global::dialogHighlightColor[0]) + "]");
  text = string_replace_all(text, "}", base);
  Value oldColour = draw_get_color();
  Value oldAlpha = draw_get_alpha();
  draw_set_alpha(alpha);
  Value output = draw_segments(x, y, text, s);
  draw_set_alpha(oldAlpha);
  draw_set_colour(oldColour);
  return output;
}
KTS_SCRIPT(scr_lang_draw_dialog);

// One highlight level, in the calling panel's colour (white while it is drawn over).
Value scr_lang_draw_itemdesc(Value x, Value y, Value text, Value colour, Value alpha, Value scale,
                             Value count) {
  KTS_FRAME(scr_lang_draw_itemdesc);
  Value s = scale;
  Value h = 16777215;
  if (!isDrawOver) h = color;
  Value highlight = dialog_change_highlight_calc_color(colour_get_red(h), colour_get_green(h), colour_get_blue(h));
  text = string_copy(text, 1, floor(count));
  text = "[$=" + string(colour) + "]" + text;
  text = string_replace_all(text, "{", "[$=" + string(highlight) + "]");
  text = string_replace_all(text, "}", "[$=" + string(colour) + "]");
  Value oldColour = draw_get_colour();
  Value oldAlpha = draw_get_alpha();
  draw_set_alpha(alpha);
  Value output = draw_segments(x, y, text, s);
  draw_set_alpha(oldAlpha);
  draw_set_colour(oldColour);
  return output;
}
KTS_SCRIPT(scr_lang_draw_itemdesc);

}  // namespace kts
