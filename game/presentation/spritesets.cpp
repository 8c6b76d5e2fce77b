// Sprite sets: the run-time images each scene needs. A scene adds its entries to the
// sprite manager's requiredSprites and then frees every loaded image its set does not
// name (and those the set asks to reload); the manager streams the rest in, one request
// per step. The scripts that add or prune run with the manager as self; the immediate
// loads do not depend on self.
#include <initializer_list>

#include "game/presentation/presentation.h"

namespace kts {

// The first entry of a key stays, with its path, origin and reload flag.
Value lsm_add_entry(Value key, Value path, Value frames, Value xorig, Value yorig, Value reload) {
  KTS_FRAME(lsm_add_entry);
  if (is_undefined(reload)) reload = false;
  if (ds_map_exists(requiredSprites, key)) return undefined;
  Value entry = 0;
  entry[0] = key;
  entry[1] = path;
  entry[2] = frames;
  entry[3] = xorig;
  entry[4] = yorig;
  entry[5] = reload;
  ds_map_add(requiredSprites, key, entry);
  return undefined;
}
KTS_SCRIPT(lsm_add_entry);

// An animation the table does not have adds nothing, as its immediate load does.
Value lsm_add_entry_by_anim_key(const Value& animKey) {
  KTS_FRAME(lsm_add_entry_by_anim_key);
  if (!ds_map_exists(global::animationDataKeyMap, animKey)) return undefined;
  Value row = global::animationData[ds_map_find_value(global::animationDataKeyMap, animKey)];
  lsm_add_entry(row[0], row[1], row[2], row[3], row[4]);
  return undefined;
}
KTS_SCRIPT(lsm_add_entry_by_anim_key);

// Frees, keeping the keys registered (they read as not loaded); pending requests are
// left alone.
Value lsm_delete_other_sprites() {
  KTS_FRAME(lsm_delete_other_sprites);
  Value key = ds_map_find_first(global::loadedSpriteMap);
  while (!is_undefined(key)) {
    if (!ds_map_exists(requiredSprites, key)) sprite_delete(ds_map_find_value(global::loadedSpriteMap, key));
    key = ds_map_find_next(global::loadedSpriteMap, key);
  }
  key = ds_map_find_first(requiredSprites);
  while (!is_undefined(key)) {
    Value entry = ds_map_find_value(requiredSprites, key);
    if (entry[5] && ds_map_exists(global::loadedSpriteMap, key)) {
      sprite_delete(ds_map_find_value(global::loadedSpriteMap, key));
    }
    key = ds_map_find_next(requiredSprites, key);
  }
  return undefined;
}
KTS_SCRIPT(lsm_delete_other_sprites);

Value lsm_load_anim_key(Value key, Value reload) {
  KTS_FRAME(lsm_load_anim_key);
  if (is_undefined(reload)) reload = false;
  if (!ds_map_exists(global::animationDataKeyMap, key)) return undefined;
  Value row = global::animationData[ds_map_find_value(global::animationDataKeyMap, key)];
  if (reload) scr_loadsprite_delete(row[0]);
  scr_loadsprite_load_pos(row[0], row[1], row[2], row[3], row[4]);
  return undefined;
}
KTS_SCRIPT(lsm_load_anim_key);

// The portrait origins here differ from the set's for the ancient (299, not 294):
// whichever load registers the key first keeps its origin.
Value lsm_load_charselect(const Value& classIndex) {
  KTS_FRAME(lsm_load_charselect);
  Value path = "CharSelect/charselect_wizard.png";
  Value xo = 0;
  Value yo = 0;
  if (classIndex == 0) {
    path = "CharSelect/charselect_wizard.png";
    xo = 248;
    yo = 299;
  } else if (classIndex == 1) {
    path = "CharSelect/charselect_assassin.png";
    xo = 248;
    yo = 299;
  } else if (classIndex == 2) {
    path = "CharSelect/charselect_hblade.png";
    xo = 317;
    yo = 299;
  } else if (classIndex == 3) {
    path = "CharSelect/charselect_dancer.png";
    xo = 248;
    yo = 299;
  } else if (classIndex == 4) {
    path = "CharSelect/charselect_druid.png";
    xo = 248;
    yo = 299;
  } else if (classIndex == 5) {
    path = "CharSelect/charselect_spellsword.png";
    xo = 282;
    yo = 299;
  } else if (classIndex == 6) {
    path = "CharSelect/charselect_sniper.png";
    xo = 248;
    yo = 299;
  } else if (classIndex == 7) {
    path = "CharSelect/charselect_bruiser.png";
    xo = 289.5;
    yo = 299;
  } else if (classIndex == 8) {
    path = "CharSelect/charselect_defender.png";
    xo = 219.5;
    yo = 321;
  } else if (classIndex == 9) {
    path = "CharSelect/charselect_ancient.png";
    xo = 234;
    yo = 299;
  }
  scr_loadsprite_load_pos("charselect_" + string(classIndex), path, 16, xo, yo);
  return undefined;
}
KTS_SCRIPT(lsm_load_charselect);

// --- the sets ------------------------------------------------------------------------------------------

Value lsm_sprites_startup() {
  KTS_FRAME(lsm_sprites_startup);
  lsm_add_entry("logo_char", "Other/logo_char.png", 5, 300, 300, false);
  lsm_add_entry("logo_title", "Other/logo_title.png", 1, 300, 187.5, false);
  if (global::saveInfo[0]) lsm_add_entry("story_intro", "Other/story_intro.png", 5, 700, 500, false);
  return undefined;
}
KTS_SCRIPT(lsm_sprites_startup);

Value lsm_sprites_charselect() {
  KTS_FRAME(lsm_sprites_charselect);
  lsm_add_entry_by_anim_key("anim_training_dummy");
  lsm_add_entry_by_anim_key("anim_lobby_map");
  lsm_add_entry_by_anim_key("anim_lobby_changechar");
  lsm_add_entry_by_anim_key("anim_lobby_trinketbox");
  lsm_add_entry("itemsys_map", "Other/map_background.png", 1, 775, 350);
  lsm_add_entry("charselect_0", "CharSelect/charselect_wizard.png", 16, 248, 299, false);
  lsm_add_entry("charselect_1", "CharSelect/charselect_assassin.png", 16, 248, 299, false);
  lsm_add_entry("charselect_2", "CharSelect/charselect_hblade.png", 16, 317, 299, false);
  lsm_add_entry("charselect_3", "CharSelect/charselect_dancer.png", 16, 248, 299, false);
  lsm_add_entry("charselect_4", "CharSelect/charselect_druid.png", 16, 248, 299, false);
  lsm_add_entry("charselect_5", "CharSelect/charselect_spellsword.png", 16, 282, 299, false);
  lsm_add_entry("charselect_6", "CharSelect/charselect_sniper.png", 16, 248, 299, false);
  lsm_add_entry("charselect_7", "CharSelect/charselect_bruiser.png", 16, 289.5, 299, false);
  lsm_add_entry("charselect_8", "CharSelect/charselect_defender.png", 16, 219.5, 321, false);
  lsm_add_entry("charselect_9", "CharSelect/charselect_ancient.png", 16, 234, 294, false);
  if (global::saveInfo[1] && global::storyMode) {
    lsm_add_entry("story_intro2", "Other/story_intro2.png", 1, 700, 350);
  }
  return undefined;
}
KTS_SCRIPT(lsm_sprites_charselect);

// Each player's character in their palette, and the summon of a class that has one.
Value lsm_sprites_players() {
  KTS_FRAME(lsm_sprites_players);
  for (Value i = 0; i < global::playerNum[0]; ++i) {
    Value cls = global::playerCharId[0][i];
    Value palette = global::playerPaletteId[i];
    lsm_add_entry_by_anim_key(global::allyPalette[cls][palette][0]);
    if (global::allyData[cls][3] & 1) lsm_add_entry_by_anim_key("anim_ancient_summon" + string(palette));
  }
  return undefined;
}
KTS_SCRIPT(lsm_sprites_players);

namespace {
// One quest line's characters and its extra image, from the quest controller; with no
// controller there is no quest to show.
void AddQuestSet(const InstVar& lineVar, const InstVar& stepVar, const char* extraKey) {
  if (!instance_exists(obj_questController)) return;
  Value line = lineVar.of(obj_questController);
  Value step = stepVar.of(obj_questController);
  if (line < 0) return;
  Value row = global::questData[line][step];
  for (Value k = 0; k < row[12]; ++k) lsm_add_entry_by_anim_key(row[14 + 5 * k]);
  if (row[8] > 0) lsm_add_entry(extraKey, row[7], row[8], row[9], row[10], false);
}
}  // namespace

Value lsm_sprites_quest() {
  KTS_FRAME(lsm_sprites_quest);
  AddQuestSet(questLine, questLineStep, "quest_extraimage");
  return undefined;
}
KTS_SCRIPT(lsm_sprites_quest);

Value lsm_sprites_questbattle() {
  KTS_FRAME(lsm_sprites_questbattle);
  AddQuestSet(battleQuestLine, battleQuestStep, "questbattle_extraimage");
  return undefined;
}
KTS_SCRIPT(lsm_sprites_questbattle);

Value lsm_sprites_stage(const Value& stage) {
  KTS_FRAME(lsm_sprites_stage);
  if (stage == 1) lsm_sprites_outskirts();
  if (stage == 2) lsm_sprites_nest();
  if (stage == 3) lsm_sprites_arsenal();
  if (stage == 4) lsm_sprites_lighthouse();
  if (stage == 5) lsm_sprites_streets();
  if (stage == 6) lsm_sprites_lakeside();
  if (stage == 7) lsm_sprites_keep();
  if (stage == 8) lsm_sprites_pinnacle();
  lsm_sprites_quest();
  lsm_add_entry_by_anim_key("anim_cat_shopkeeper");
  lsm_add_entry_by_anim_key("anim_treasure");
  lsm_add_entry("stage_title", "Other/" + scr_stage_get_intro_file(stage), 1, 700, 300, true);
  return undefined;
}
KTS_SCRIPT(lsm_sprites_stage);

// Slides are numbered from hallway 1 up; the last credits stage adds the end slide.
Value lsm_sprites_credits(const Value& stageKey) {
  KTS_FRAME(lsm_sprites_credits);
  lsm_add_entry("credits_slide", "Other/credit_slide_000" + string(global::hallwayCurrent - 1) + ".png", 1, 600, 400,
                true);
  if (stageKey == 1) lsm_add_entry("credits_end", "Other/credit_slide_0006.png", 1, 600, 400, true);
  lsm_sprites_quest();
  return undefined;
}
KTS_SCRIPT(lsm_sprites_credits);

// --- the places' enemies and bosses ------------------------------------------------------------------

namespace {
void AddAnimations(std::initializer_list<const char*> keys) {
  for (const char* k : keys) lsm_add_entry_by_anim_key(k);
}
}  // namespace

Value lsm_sprites_outskirts() {
  KTS_FRAME(lsm_sprites_outskirts);
  AddAnimations({"anim_bird_sophomore", "anim_dragon_granite", "anim_mouse_cadet", "anim_mouse_medic",
                 "anim_frog_tinkerer", "anim_wolf_blackear"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_outskirts);

Value lsm_sprites_nest() {
  KTS_FRAME(lsm_sprites_nest);
  AddAnimations({"anim_bird_student", "anim_bird_whispering", "anim_bird_archon", "anim_bird_valedictorian",
                 "anim_bird_valedictorian_big"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_nest);

Value lsm_sprites_arsenal() {
  KTS_FRAME(lsm_sprites_arsenal);
  AddAnimations({"anim_wolf_greyeye", "anim_wolf_snowfur", "anim_wolf_redclaw", "anim_wolf_bluepaw",
                 "anim_wolf_small_blue", "anim_wolf_small_red", "anim_wolf_steeltooth", "anim_wolf_steeltooth_big"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_arsenal);

Value lsm_sprites_lighthouse() {
  KTS_FRAME(lsm_sprites_lighthouse);
  AddAnimations({"anim_dragon_ruby", "anim_dragon_ruby_big", "anim_dragon_silver", "anim_dragon_gold",
                 "anim_dragon_emerald", "anim_dragon_mythril", "anim_dragon_mythril_big"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_lighthouse);

Value lsm_sprites_streets() {
  KTS_FRAME(lsm_sprites_streets);
  AddAnimations({"anim_mouse_oakspear", "anim_mouse_axewielder", "anim_mouse_archer", "anim_mouse_rosemage",
                 "anim_mouse_commander", "anim_mouse_paladin", "anim_mouse_paladin_big"});
  for (Value i = 0; i <= 6; ++i) lsm_add_entry_by_anim_key("anim_mouse_army" + string(i));
  return undefined;
}
KTS_SCRIPT(lsm_sprites_streets);

Value lsm_sprites_lakeside() {
  KTS_FRAME(lsm_sprites_lakeside);
  AddAnimations({"anim_frog_seamstress", "anim_frog_songstress", "anim_frog_musician", "anim_frog_painter",
                 "anim_frog_idol", "anim_frog_idol_big"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_lakeside);

Value lsm_sprites_keep() {
  KTS_FRAME(lsm_sprites_keep);
  AddAnimations({"anim_queens_staff", "anim_queens_knife", "anim_queens_axe", "anim_queens_spear",
                 "anim_queens_shield", "anim_queens_harp"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_keep);

Value lsm_sprites_pinnacle() {
  KTS_FRAME(lsm_sprites_pinnacle);
  AddAnimations({"anim_zazeza_queen", "anim_zazeza_queen_npc", "anim_zazeza_queen_big"});
  return undefined;
}
KTS_SCRIPT(lsm_sprites_pinnacle);

}  // namespace kts
