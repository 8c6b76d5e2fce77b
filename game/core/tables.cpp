// The table driver: every game data table is built at start from the definition rows
// compiled into the game, in one fixed order. Each table hands out its indices in
// registration order from 0 and online messages carry them, so every machine must run
// the same rows in the same order. Runs with the data loader as self, whose variables
// hold the row cursors.
#include "game/core/core.h"

namespace kts {

// Fills every table: the moves and the items once per upgrade level, from 0 up to and
// including the highest (an undefined bound runs none), every level of a key under its
// one entry index.
Value scr_readsheet_internal() {
  KTS_FRAME(scr_readsheet_internal);
  scr_animations_internal_data();
  scr_ally_internal_data();
  scr_enemy_internal_data();
  scr_npc_internal_data();
  scr_hbstatus_internal_data();

  // No row before registers an item, so the empty item takes index 0.
  scrit_data_set("nothing_item", 0);

  currItemLevel = 0;
  while (currItemLevel <= global::moveUpgradeMax) {
    scr_move_internal_data();
    ++currItemLevel;
  }
  currItemLevel = 0;
  while (currItemLevel <= global::lootUpgradeMax) {
    scr_item_internal_data();
    ++currItemLevel;
  }
  currItemLevel = 0;

  scr_pickup_internal_data();
  scr_encounter_internal_data();
  scr_projectile_internal_data();
  scr_trinket_internal_data();
  scr_hallway_internal_data();
  return undefined;
}
KTS_SCRIPT(scr_readsheet_internal);

// Runs the projectile looks ("pjn_none" is look 0 ... "pjcr_circle" look 15), then the
// projectile sound sets ("sfxset_empty" is set 0 ... "sfxset_hydra" set 23).
Value scr_projectile_internal_data() {
  KTS_FRAME(scr_projectile_internal_data);
  scrdtpn_none();
  scrdtpjb_invis();
  scrdtpjb_water();
  scrdtpjb_dark();
  scrdtpjb_dark2();
  scrdtpjb_fire();
  scrdtpjb_fire2();
  scrdtpjb_light();
  scrdtpjb_light2();
  scrdtpjb_blade();
  scrdtpjl_laser();
  scrdtpjr_ray();
  scrdtpln_line();
  scrdtpdn_donut();
  scrdtpcn_cone();
  scrdtpcr_circle();

  sfxset_empty();
  sfxset_generic();
  sfxset_ray();
  sfxset_player_wizard();
  sfxset_player_assassin();
  sfxset_player_hblade();
  sfxset_player_dancer();
  sfxset_player_druid();
  sfxset_player_spsword();
  sfxset_player_sniper();
  sfxset_player_bruiser();
  sfxset_player_defender();
  sfxset_player_ancient();
  sfxset_player_ancient_pet();
  sfxset_water();
  sfxset_dark();
  sfxset_dark2();
  sfxset_fire();
  sfxset_fire2();
  sfxset_light();
  sfxset_light2();
  sfxset_blade();
  sfxset_enemy();
  sfxset_item_hydra();
  return undefined;
}
KTS_SCRIPT(scr_projectile_internal_data);

}  // namespace kts
