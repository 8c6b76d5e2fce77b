// The text-sprite loader: one persistent instance renders every queued text request in
// its Draw GUI Begin, on one work surface resized per request, and on entering the
// adventure room queues the interface texts that are drawn often, in the language in
// force then (the loading screen clears every text sprite before each room change).
#include "game/core/core.h"
#include "game/text/text.h"

namespace kts {

KTS_EVENT(obj_stringsprite_loader, Create, 0) {
  entryList = ds_list_create();
  drawSurface = surface_create(500, 50);
}

KTS_EVENT(obj_stringsprite_loader, Other, 4) {
  if (room != 2) return;

  Value s = scr_lang_fw_switch(0.5, 0.4);
  for (Value i = 0; i < array_length(global::hbsInfo); ++i) {
    // A row no status definition has filled is the table's placeholder: it has no name.
    if (array_length(global::hbsInfo[i]) < 3) continue;
    scr_stringsprite_load("hbs_" + string(i), global::hbsInfo[i][2], s, s, 500, 300, 5);
  }

  Value joinScale = scr_lang_fw_switch(0.4, 0.5);
  scr_stringsprite_load_lang("eff_player_left", 0.5, 5);
  scr_stringsprite_load_lang("eff_new_input", 0.5, 5);
  scr_stringsprite_load_lang("eff_level_up", 0.4, 5);
  scr_stringsprite_load_lang("tut_hitbox_e", 0.3, 5);
  scr_stringsprite_load_lang("tut_hitbox", 0.3, 5);
  scr_stringsprite_load_lang("eff_store_upgrade_held", 0.45, 5);
  scr_stringsprite_load_lang("eff_map_not_host", 0.45, 5);
  scr_stringsprite_load_lang("eff_store_opc", 0.45, 5);
  scr_stringsprite_load_lang("eff_health_full", 0.45, 5);
  scr_stringsprite_load_lang("eff_lacking_gold", 0.45, 5);
  scr_stringsprite_load_lang("eff_remaining_health", 0.4, scr_lang_fw_switch(6, 5));
  scr_stringsprite_load_lang("eff_backstab", 0.35, 5);
  scr_stringsprite_load_lang("eff_unlock_trinket", 0.4, 5);
  scr_stringsprite_load_lang("eff_unlock_other", 0.4, 5);
  scr_stringsprite_load_lang("eff_player_revive", 0.4, 5);
  scr_stringsprite_load_lang("eff_knockback", 0.4, 5);
  scr_stringsprite_load_lang("eff_shielded", 0.4, 5);
  scr_stringsprite_load_lang("eff_teleport", 0.4, 5);
  scr_stringsprite_load_lang("eff_moving", 0.4, 5);
  scr_stringsprite_load_lang("eff_knockback_warning", 0.4, 5);
  scr_stringsprite_load_lang("eff_spread_warning", 0.4, 5);
  scr_stringsprite_load_lang("eff_soak_warning", 0.4, 5);
  scr_stringsprite_load_lang("eff_soak_warning_2", 0.4, 5);
  scr_stringsprite_load_lang("eff_soak_warning_3", 0.4, 5);
  scr_stringsprite_load_lang("eff_aoe_warning", 0.4, 5);
  scr_stringsprite_load_lang("eff_tele_warning", 0.4, 5);
  scr_stringsprite_load_lang("eff_colormatch", 0.4, 5);
  scr_stringsprite_load_lang("eff_colormatch2", 0.4, 5);
  scr_stringsprite_load_lang("eff_enrage", 0.4, 5);
  scr_stringsprite_load_lang("eff_steelyourself", 0.4, 5);
  scr_stringsprite_load_lang("eff_movement_stop", 0.4, 5);
  scr_stringsprite_load_lang("eff_movement_move", 0.4, 5);
  scr_stringsprite_load_lang("eff_thorns", 0.4, 5);
  scr_stringsprite_load_lang("eff_cleave", 0.4, 5);
  scr_stringsprite_load_lang("infodraw_short_header", 0.4, 5);
  scr_stringsprite_load_lang("menu_mapdeco_story", 0.5, 4);
  scr_stringsprite_load_lang("store_upgrades", 0.4, 4);
  scr_stringsprite_load_lang("store_comingsoon", 0.6, 5);
  scr_stringsprite_load_lang("store_trinketbox", 0.5, 5);
  scr_stringsprite_load_lang("loot_choose", 0.4, 1);
  scr_stringsprite_load_lang("loot_choose_again", 0.4, 1);
  scr_stringsprite_load_lang("loot_roll", 0.4, 1);
  scr_stringsprite_load_lang("loot_ready", 0.4, 1);
  scr_stringsprite_load_lang("loot_waiting", 0.4, 1);
  scr_stringsprite_load_lang("loot_skip", 0.3, 3);
  scr_stringsprite_load_lang("loot_skip2", 0.3, 2);
  scr_stringsprite_load_lang("eff_loot_skipped", 0.5, 2);
  scr_stringsprite_load_lang("tab_chat", 0.4, 6);
  scr_stringsprite_load_lang("tab_log", 0.4, 6);
  scr_stringsprite_load_lang("tab_shop", 0.4, 6);
  scr_stringsprite_load_lang("inv_open_sm", 0.4, 6);
  scr_stringsprite_load_lang("dialog_menu_header", 0.4, 1);
  scr_stringsprite_load_lang("menuchar_presstojoin0", joinScale, 2);
  scr_stringsprite_load_lang("menuchar_presstojoin1", joinScale, 8);
  scr_stringsprite_load_lang("charselect_random", 0.35, 8);
  scr_stringsprite_load_lang("movelist_ability_input", 0.35, 8);
  scr_stringsprite_load_lang("movelist_ability_input_h", 0.35, 8);
  scr_stringsprite_load_lang("menuchar_chooseclass", 0.5, 5);
  scr_stringsprite_load_lang("menuchar_choosecolor", 0.5, 5);
  scr_stringsprite_load_lang("menuchar_choosename", 0.5, 5);
  scr_stringsprite_load_lang("menuchar_network", 0.5, 5);
  scr_stringsprite_load_lang("menuplayer_waiting_on_host", 0.5, 5);
  scr_stringsprite_load_lang("eff_player_ko", 0.4, 5);
}

// Renders the whole queue, also what is queued while it runs. Each text box is the
// text's size at its scales, at most the request's maximum, with 5 pixels to spare on
// every side; a text too large for it is squeezed on that axis alone.
KTS_EVENT(obj_stringsprite_loader, Draw, 74) {
  if (!surface_exists(drawSurface)) drawSurface = surface_create(500, 50);
  for (Value i = 0; i < ds_list_size(entryList); ++i) {
    Value entry = ds_list_find_value(entryList, i);
    Value key = entry[0];
    Value text = entry[1];
    Value xscale = entry[2];
    Value yscale = entry[3];
    Value maxWidth = entry[4];
    Value maxHeight = entry[5];
    Value align = entry[6];
    Value dialog = entry[7];
    Value language = entry[8];

    scr_stringsprite_delete(key);
    scr_align(align);
    scr_lang_set_font_ext(language);
    Value w = min(maxWidth, string_width(text) * xscale);
    Value h = min(maxHeight, string_height(text) * yscale);
    Value sw = w + 10;
    Value sh = h + 10;
    surface_resize(drawSurface, sw, sh);
    surface_set_target(drawSurface);
    draw_clear_alpha(0, 0);
    shader_set(1);

    Value yy = sh - 5;
    if (align == 7 || align == 8 || align == 9) yy = 5;
    if (align == 4 || align == 5 || align == 6) yy = sh / 2 + scr_lang_get_offset_ext(language, yscale);
    Value xx = sw - 5;
    if (align == 7 || align == 4 || align == 1) xx = 5;
    if (align == 8 || align == 5 || align == 2) xx = sw / 2;

    Value fx = xscale * math_fit_within(string_width(text) * xscale, w);
    Value fy = yscale * math_fit_within(string_height(text) * yscale, h);
    // Three passes at one place: the edges of the glyphs come out solid on the
    // transparent surface.
    for (Value pass = 0; pass < 3; ++pass) {
      if (dialog) {
        scr_lang_draw_dialog(xx, yy, text, 16777215, 1, fx, 10000);
      } else {
        draw_text_transformed_color(xx, yy, text, fx, fy, 0, 16777215, 16777215, 16777215, 16777215, 1);
      }
    }
    scr_stringspritecontroller_addspr(key, sw, sh, xx, yy);
    shader_reset();
    surface_reset_target();
  }
  ds_list_clear(entryList);
}

KTS_EVENT(obj_stringsprite_loader, CleanUp, 0) {
  ds_list_clear(entryList);
  ds_list_destroy(entryList);
}

}  // namespace kts
