// The items' registration order and the base treasure pools. The order of the item rows
// fixes every item's entry index, and online messages carry those indices, so every
// machine runs the same rows in the same order.
#include "game/core/core.h"

namespace kts {

// Runs the 200 item rows, 25 sets of eight sharing one icon sprite (frames 0 to 7 in
// this order), at the level the driver set in currItemLevel.
Value scr_item_internal_data() {
  KTS_FRAME(scr_item_internal_data);
  debug_add_test_item = false;
  debug_add_test_level = 0;

  static Value (*const itemRows[])() = {
      // Set 1, pool 2.
      scrdtit_raven_grimoire, scrdtit_blackwing_staff, scrdtit_curse_talon, scrdtit_darkmagic_blade,
      scrdtit_witchs_cloak, scrdtit_crowfeather_hairpin, scrdtit_redblack_ribbon, scrdtit_opal_necklace,
      // Set 2, pool 2.
      scrdtit_sleeping_greatbow, scrdtit_crescentmoon_dagger, scrdtit_lullaby_harp, scrdtit_nightstar_grimoire,
      scrdtit_moon_pendant, scrdtit_pajama_hat, scrdtit_stuffed_zazeza, scrdtit_nightingale_gown,
      // Set 3, pool 2.
      scrdtit_eternity_flute, scrdtit_timewarp_wand, scrdtit_chrome_shield, scrdtit_clockwork_tome,
      scrdtit_haste_boots, scrdtit_timemage_cap, scrdtit_starry_cloak, scrdtit_gemini_necklace,
      // Set 4, pool 3.
      scrdtit_hawkfeather_fan, scrdtit_windbite_dagger, scrdtit_pidgeon_bow, scrdtit_shinsoku_katana,
      scrdtit_eaglewing_charm, scrdtit_sparrow_feather, scrdtit_winged_cap, scrdtit_thiefs_coat,
      // Set 5, pool 3.
      scrdtit_vampiric_dagger, scrdtit_bloody_bandage, scrdtit_leech_staff, scrdtit_bloodhound_greatsword,
      scrdtit_reaper_cloak, scrdtit_bloodflower_brooch, scrdtit_wolf_hood, scrdtit_blood_vial,
      // Set 6, pool 3.
      scrdtit_black_wakizashi, scrdtit_throwing_dagger, scrdtit_assassins_knife, scrdtit_ninjutsu_scroll,
      scrdtit_shadow_bracelet, scrdtit_ninja_robe, scrdtit_kunoichi_hood, scrdtit_shinobi_tabi,
      // Set 7, pool 4.
      scrdtit_dragonhead_spear, scrdtit_granite_greatsword, scrdtit_greysteel_shield, scrdtit_stonebreaker_staff,
      scrdtit_tough_gauntlet, scrdtit_rockdragon_mail, scrdtit_obsidian_hairpin, scrdtit_iron_grieves,
      // Set 8, pool 4.
      scrdtit_volcano_spear, scrdtit_reddragon_blade, scrdtit_flame_bow, scrdtit_meteor_staff, scrdtit_phoenix_charm,
      scrdtit_firescale_corset, scrdtit_demon_horns, scrdtit_flamewalker_boots,
      // Set 9, pool 4.
      scrdtit_diamond_shield, scrdtit_peridot_rapier, scrdtit_garnet_staff, scrdtit_sapphire_violin,
      scrdtit_emerald_chestplate, scrdtit_amethyst_bracelet, scrdtit_topaz_charm, scrdtit_ruby_circlet,
      // Set 10, pool 5.
      scrdtit_brightstorm_spear, scrdtit_bolt_staff, scrdtit_lightning_bow, scrdtit_darkstorm_knife,
      scrdtit_darkcloud_necklace, scrdtit_crown_of_storms, scrdtit_thunderclap_gloves, scrdtit_storm_petticoat,
      // Set 11, pool 5.
      scrdtit_holy_greatsword, scrdtit_sacred_bow, scrdtit_purification_rod, scrdtit_ornamental_bell,
      scrdtit_shrinemaidens_kosode, scrdtit_redwhite_ribbon, scrdtit_divine_mirror, scrdtit_golden_chime,
      // Set 12, pool 5.
      scrdtit_book_of_cheats, scrdtit_golden_katana, scrdtit_glittering_trumpet, scrdtit_royal_staff,
      scrdtit_ballroom_gown, scrdtit_silver_coin, scrdtit_queens_crown, scrdtit_mimick_rabbitfoot,
      // Set 13, pool 6.
      scrdtit_butterfly_ocarina, scrdtit_fairy_spear, scrdtit_moss_shield, scrdtit_floral_bow, scrdtit_blue_rose,
      scrdtit_sunflower_crown, scrdtit_midsummer_dress, scrdtit_grasswoven_bracelet,
      // Set 14, pool 6.
      scrdtit_snakefang_dagger, scrdtit_ivy_staff, scrdtit_deathcap_tome, scrdtit_spiderbite_bow,
      scrdtit_compound_gloves, scrdtit_poisonfrog_charm, scrdtit_venom_hood, scrdtit_chemists_coat,
      // Set 15, pool 6.
      scrdtit_seashell_shield, scrdtit_necronomicon, scrdtit_tidal_greatsword, scrdtit_occult_dagger,
      scrdtit_mermaid_scale, scrdtit_hydrous_blob, scrdtit_abyss_artifact, scrdtit_lost_pendant,
      // Set 16, pool 7.
      scrdtit_sawtooth_cleaver, scrdtit_ravens_dagger, scrdtit_killing_note, scrdtit_blacksteel_buckler,
      scrdtit_nightguard_gloves, scrdtit_snipers_eyeglasses, scrdtit_darkmage_charm, scrdtit_firststrike_bracelet,
      // Set 17, pool 8.
      scrdtit_obsidian_rod, scrdtit_darkglass_spear, scrdtit_timespace_dagger, scrdtit_quartz_shield,
      scrdtit_pocketwatch, scrdtit_nova_crown, scrdtit_blackhole_charm, scrdtit_twinstar_earrings,
      // Set 18, pool 9.
      scrdtit_kyou_no_omikuji, scrdtit_youkai_bracelet, scrdtit_oni_staff, scrdtit_kappa_shield, scrdtit_usagi_kamen,
      scrdtit_red_tanzaku, scrdtit_vega_spear, scrdtit_altair_dagger,
      // Set 19, pool 10.
      scrdtit_ghost_spear, scrdtit_phantom_dagger, scrdtit_cursed_candlestaff, scrdtit_haunted_gloves,
      scrdtit_old_bonnet, scrdtit_maid_outfit, scrdtit_calling_bell, scrdtit_smoke_shield,
      // Set 20, pool 11.
      scrdtit_grandmaster_spear, scrdtit_teacher_knife, scrdtit_tactician_rod, scrdtit_spiked_shield,
      scrdtit_battlemaiden_armor, scrdtit_gladiator_helmet, scrdtit_lancer_gauntlets, scrdtit_lion_charm,
      // Set 21, pool 12.
      scrdtit_bluebolt_staff, scrdtit_lapis_sword, scrdtit_shockwave_tome, scrdtit_battery_shield,
      scrdtit_raiju_crown, scrdtit_staticshock_earrings, scrdtit_stormdance_gown, scrdtit_blackbolt_ribbon,
      // Set 22, pool 13.
      scrdtit_crane_katana, scrdtit_falconfeather_dagger, scrdtit_tornado_staff, scrdtit_cloud_guard,
      scrdtit_hermes_bow, scrdtit_talon_charm, scrdtit_tiny_wings, scrdtit_feathered_overcoat,
      // Set 23, pool 14.
      scrdtit_sandpriestess_spear, scrdtit_flamedancer_dagger, scrdtit_whiteflame_staff, scrdtit_sacred_shield,
      scrdtit_marble_clasp, scrdtit_sun_pendant, scrdtit_tiny_hourglass, scrdtit_desert_earrings,
      // Set 24, pool 15.
      scrdtit_giant_stone_club, scrdtit_ruins_sword, scrdtit_mountain_staff, scrdtit_boulder_shield,
      scrdtit_golems_claymore, scrdtit_stoneplate_armor, scrdtit_sacredstone_charm, scrdtit_clay_zazeza,
      // Set 25, pool 16.
      scrdtit_waterfall_polearm, scrdtit_vorpal_dao, scrdtit_jade_staff, scrdtit_reflection_shield,
      scrdtit_butterfly_hairpin, scrdtit_watermage_pendant, scrdtit_raindrop_earrings, scrdtit_aquamarine_bracelet,

  };
  for (auto row : itemRows) row();
  return undefined;
}
KTS_SCRIPT(scr_item_internal_data);

// Sorts every entry of the item table into the base treasure pool its level-0 row
// names, in ascending index order; each run copies and shuffles these lists.
Value scr_readsheet_populate_possible_items() {
  KTS_FRAME(scr_readsheet_populate_possible_items);
  for (Value pool = 0; pool <= 22; ++pool) ds_list_clear(global::possibleTreasureBase[pool]);
  for (Value i = 0; i <= item_data_entry_max; ++i) {
    Value pool = global::itemData[i][0][15];
    ds_list_add(global::possibleTreasureBase[pool], i);
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_populate_possible_items);

}  // namespace kts
