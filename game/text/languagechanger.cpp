// The language changer: made by the data loader at start and by the language menu, it
// applies its language when the room it was made in ends, before anything of the next
// room is built, and then goes.
#include "game/settings/settings.h"
#include "game/text/text.h"

namespace kts {

KTS_EVENT(obj_languageChanger, Create, 0) { setLang = 0; }

// A language the table does not have (a damaged options file) would index past every
// per-language row: the first language stands in for it.
KTS_EVENT(obj_languageChanger, Other, 5) {
  global::config[15] = scr_lang_bound_num(setLang);
  scr_config_save();
  scr_lang_font_load(scr_lang_get());
  scr_readsheet_sheetlist();
  scr_lang_strings_init();
  // The sheet readers fill the text maps of the instance that runs them.
  langNameMap = ds_map_create();
  langDescMap = ds_map_create();
  langTitleMap = ds_map_create();
  langUpgradeMap = ds_map_create();
  scr_readsheet_strings();
  scr_langreload_npc();
  scr_langreload_ally();
  scr_langreload_enemy();
  scr_langreload_item();
  scr_langreload_hbs();
  scr_langreload_trinket();
  // The text maps serve only the reload above.
  ds_map_destroy(langNameMap);
  ds_map_destroy(langDescMap);
  ds_map_destroy(langTitleMap);
  ds_map_destroy(langUpgradeMap);
  instance_destroy();
}

}  // namespace kts
