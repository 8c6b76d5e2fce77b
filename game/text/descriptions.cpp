// Mechanic tokens of item and move descriptions ("[HEX]", "[POISON-X]") replaced by the
// mechanic's localised word in its colour, followed by a return to white.
#include "game/text/text.h"

namespace kts {

// One row of the token table: the token, its text key and its colour.
static void add_token(Value& table, const Value& token, const Value& key, const Value& colour) {
  Value row;
  row[0] = token;
  row[1] = key;
  row[2] = colour;
  table[array_length(table)] = row;
}

// A mechanic with a colour per palette: one token per variant it has.
static void add_variants(Value& table, const Value& name, const Value& key, const Value& count, const GlobalVar& colours) {
  for (Value n = 0; n < count; ++n) add_token(table, "[" + name + "-" + string(n) + "]", key, colours[n]);
}

Value scr_readsheet_desc_strreplace(Value text) {
  KTS_FRAME(scr_readsheet_desc_strreplace);
  // 1. A token inside a highlighted span is taken out of it, so that its own colour and
  // its return to white do not end the highlight around it.
  Value highlight = false;
  for (Value i = 1; i <= string_length(text); ++i) {
    Value c = string_char_at(text, i);
    if (c == "{") {
      highlight = true;
    } else if (c == "}") {
      highlight = false;
    } else if (highlight && c == "[") {
      text = string_insert("}", text, i);
      ++i;
    } else if (highlight && c == "]") {
      text = string_insert("{", text, i + 1);
      ++i;
    }
  }

  // 2. The return to white.
  Value reset = "[$=" + dialog_change_highlight_calc_color(255, 255, 255) + "]";

  // 3. The token table.
  Value table = array_create(0);
  add_token(table, "[CHARGE]", "itdesc_charge", global::chargeColor[1]);
  add_token(table, "[CHARGES]", "itdesc_charges", global::chargeColor[1]);
  add_token(table, "[SUPERCHARGE]", "itdesc_supercharge", global::chargeColor[2]);
  add_token(table, "[SUPERCHARGES]", "itdesc_supercharges", global::chargeColor[2]);
  add_token(table, "[ULTRACHARGE]", "itdesc_ultracharge", global::chargeColor[3]);
  add_token(table, "[ULTRACHARGES]", "itdesc_ultracharges", global::chargeColor[3]);
  add_token(table, "[OMEGACHARGE]", "itdesc_omegacharge", global::chargeColor[4]);
  add_token(table, "[OMEGACHARGES]", "itdesc_omegacharges", global::chargeColor[4]);
  add_token(table, "[DARKSPELL]", "itdesc_darkspell", global::chargeColor[5]);
  add_token(table, "[VANISH]", "itdesc_vanish", rgb(164, 254, 255));
  add_token(table, "[GHOST]", "itdesc_ghost", rgb(142, 146, 255));
  add_token(table, "[WARCRY]", "itdesc_warcry", rgb(255, 118, 110));
  add_token(table, "[FLUTTERSTEP]", "itdesc_flutterstep", rgb(116, 251, 156));
  add_token(table, "[LUCKY]", "itdesc_lucky", rgb(255, 194, 160));
  add_token(table, "[STONESKIN]", "itdesc_stoneskin", rgb(58, 247, 168));
  add_token(table, "[SUPER]", "itdesc_super", rgb(242, 242, 150));
  add_token(table, "[BERSERK]", "itdesc_berserk", rgb(255, 113, 113));
  add_token(table, "[ABYSSRAGE]", "itdesc_abyssrage", rgb(118, 255, 190));
  add_token(table, "[HEX]", "itdesc_hex", rgb(181, 75, 255));
  add_token(table, "[HEXS]", "itdesc_hex_super", rgb(117, 222, 255));
  add_token(table, "[HEXP]", "itdesc_hex_poison", rgb(108, 254, 139));
  add_token(table, "[ANTIHEX]", "itdesc_hex_anti", rgb(249, 123, 175));
  add_variants(table, "HASTE", "itdesc_haste", global::hasteCount, global::hasteColor);
  add_variants(table, "SMITE", "itdesc_smite", global::smiteCount, global::smiteColor);
  add_variants(table, "COUNTER", "itdesc_counter", global::counterCount, global::counterColor);
  add_token(table, "[ELEGY]", "itdesc_elegy", rgb(110, 142, 255));
  add_token(table, "[BLACKSTRIKE]", "itdesc_blackstrike", rgb(139, 170, 255));
  add_token(table, "[STILLNESS]", "itdesc_stillness", rgb(71, 200, 156));
  add_token(table, "[QUICKNESS]", "itdesc_quickness", rgb(255, 60, 139));
  add_token(table, "[REPEAT]", "itdesc_repeat", rgb(255, 60, 139));
  add_token(table, "[FLOW-STR]", "itdesc_flowstr", rgb(254, 76, 107));
  add_token(table, "[FLOW-DEX]", "itdesc_flowdex", rgb(101, 227, 254));
  add_token(table, "[FLOW-INT]", "itdesc_flowint", rgb(144, 117, 249));
  add_token(table, "[FLASH-STR]", "itdesc_flashstr", rgb(255, 226, 198));
  add_token(table, "[FLASH-DEX]", "itdesc_flashdex", rgb(222, 237, 216));
  add_token(table, "[FLASH-INT]", "itdesc_flashint", rgb(255, 206, 221));
  add_variants(table, "SNARE", "itdesc_snare", global::snareCount, global::snareColor);
  add_variants(table, "SNARE2", "itdesc_snare2", global::snareCount, global::snareColor);
  add_variants(table, "POISON", "itdesc_poison", global::poisonCount, global::poisonColor);
  add_variants(table, "DECAY", "itdesc_decay", global::decayCount, global::decayColor);
  add_variants(table, "BURN", "itdesc_burn", global::burnCount, global::burnColor);
  add_variants(table, "CURSE", "itdesc_curse", global::curseCount, global::curseColor);
  add_variants(table, "BLEED", "itdesc_bleed", global::bleedCount, global::bleedColor);
  add_variants(table, "SPARK", "itdesc_spark", global::sparkCount, global::sparkColor);
  add_variants(table, "GHOSTFLAME", "itdesc_ghostflame", global::ghostflameCount, global::ghostflameColor);
  add_token(table, "[SAP]", "itdesc_sap", rgb(255, 60, 139));

  // 4. The palette placeholder: the viewing player's variant.
  Value p = scr_readsheet_get_palette(playerId);
  text = string_replace_all(text, "-X]", "-" + string(p) + "]");

  // 5. Every token by its coloured word.
  for (Value i = 0; i < array_length(table); ++i) {
    Value c = table[i][2];
    Value markup = "[$=" + dialog_change_highlight_calc_color(colour_get_red(c), colour_get_green(c), colour_get_blue(c)) + "]";
    Value word = scr_lang_string(table[i][1]);
    text = string_replace_all(text, table[i][0], markup + word + reset);
  }
  return text;
}
KTS_SCRIPT(scr_readsheet_desc_strreplace);

}  // namespace kts
