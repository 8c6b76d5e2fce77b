// Scripts of later subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/core/core.h"

namespace kts {

// The online message codec's and session's initialisers. Until the online initialiser
// lands, the start-up relies on the two values it sets: offline, over the platform's
// lobbies.
Value protobuild_new(const Value& header) { return KTS_STUB(protobuild_new, header); }
Value scr_init_online() {
  KTS_FRAME(scr_init_online);
  global::steamMode = true;
  global::obState = i64(0);
  return KTS_STUB(scr_init_online);
}
KTS_SCRIPT(scr_init_online);
Value scr_online_read_save() { return KTS_STUB(scr_online_read_save); }
Value scr_init_online_swears() { return KTS_STUB(scr_init_online_swears); }
Value scr_init_online_protocol() { return KTS_STUB(scr_init_online_protocol); }
Value scr_init_online_patterns_var() { return KTS_STUB(scr_init_online_patterns_var); }
Value scr_init_online_patterns() { return KTS_STUB(scr_init_online_patterns); }

// The dialogue runner's: nothing running.
Value scr_dialog_reset() { return KTS_STUB(scr_dialog_reset); }

// The trigger engine's: the pattern defaults, and the trigger names of sheet rows.
Value scr_triggerglobals_reset() { return KTS_STUB(scr_triggerglobals_reset); }
Value scr_readsheet_init_triggertypes() { return KTS_STUB(scr_readsheet_init_triggertypes); }

// The players': the colours of the players' slots back to their defaults.
Value scr_playercolor_reset() { return KTS_STUB(scr_playercolor_reset); }

// The online session's: whether a player belongs to a client.
Value scr_client_plbin_check(const Value& client, const Value& player) { return KTS_STUB(scr_client_plbin_check, client, player); }

// The dialogue's: the text of the colour value with these channels.
Value dialog_change_highlight_calc_color(const Value& red, const Value& green, const Value& blue) {
  return KTS_STUB(dialog_change_highlight_calc_color, red, green, blue);
}

// The trigger engine's: dropping and adding trigger receptors of self.
Value scr_triggerrecp_deregister() { return KTS_STUB(scr_triggerrecp_deregister); }
Value scr_triggerrecp_add_trigger_id(const Value& program, const Value& always) {
  return KTS_STUB(scr_triggerrecp_add_trigger_id, program, always);
}

// The trigger engine's: one instruction of a sheet row.
Value scr_readsheet_handle_triggerfuncts(const Value& row) { return KTS_STUB(scr_readsheet_handle_triggerfuncts, row); }

// The enemy and encounter tables' row routines.
Value scren_data_set(const Value& key) { return KTS_STUB(scren_data_set, key); }
Value scren_data_elm(const Args& args) { return CallStub("scren_data_elm", args); }
Value scren_data_trig(const Args& args) { return CallStub("scren_data_trig", args); }
Value screnc_data_set(const Value& key) { return KTS_STUB(screnc_data_set, key); }

// The battle actors' animation table rows.
Value scranim_data_set(const Value& key) { return KTS_STUB(scranim_data_set, key); }
Value scranim_data_elm(const Args& args) { return CallStub("scranim_data_elm", args); }

// The players': the colours of a player slot from a class or enemy row.
Value scr_playercolor_set(const Value& team, const Value& player, const Value& row, const Value& palette) {
  return KTS_STUB(scr_playercolor_set, team, player, row, palette);
}

// The stat controller's: the derived stats of self after its base stats changed.
Value scr_statcontroller_refresh() { return KTS_STUB(scr_statcontroller_refresh); }

// The trinkets': the default condition and renderer, which trinket rows name by reference.
Value trcnd_false(const Args& args) {
  KTS_FRAME(trcnd_false);
  return CallStub("trcnd_false", args);
}
KTS_SCRIPT_ARGS(trcnd_false);
Value trdr_def(const Args& args) {
  KTS_FRAME(trdr_def);
  return CallStub("trdr_def", args);
}
KTS_SCRIPT_ARGS(trdr_def);

// The menus': the title menu and its fade-in on the menu controller, the show floor's
// straight start of a multiplayer run, and a change of the run's difficulty.
Value scr_runmenu_main_setup() { return KTS_STUB(scr_runmenu_main_setup); }
Value scr_runmenu_add_menu_fadein() { return KTS_STUB(scr_runmenu_add_menu_fadein); }
Value scr_runmenu_main_startrun_multi() { return KTS_STUB(scr_runmenu_main_startrun_multi); }
Value scr_difficulty_change(const Value& difficulty) { return KTS_STUB(scr_difficulty_change, difficulty); }

// The row scripts of the other tables and their definitions, none of which registers
// anything yet.
#define ROW_STUB(name) \
  Value name() { return KTS_STUB(name); }

ROW_STUB(scr_ally_internal_data) ROW_STUB(scr_enemy_internal_data)
ROW_STUB(scr_npc_internal_data) ROW_STUB(scr_encounter_internal_data) ROW_STUB(scr_trinket_internal_data)
ROW_STUB(scr_hallway_internal_data)

// Quests: the quest lines and their steps.
ROW_STUB(scrdtqu_hearts) ROW_STUB(scrdtqu_shopkeeper) ROW_STUB(scrdtqu_birds) ROW_STUB(scrdtqu_wolf)
ROW_STUB(scrdtqu_dragon) ROW_STUB(scrdtqu_mouse) ROW_STUB(scrdtqu_frog) ROW_STUB(scrdtqu_other)
ROW_STUB(scrdtqu_battle) ROW_STUB(scrdtqu_credits)

// Battle actors: the animation groups.
ROW_STUB(scrdtanim_player) ROW_STUB(scrdtanim_charselect) ROW_STUB(scrdtanim_npc) ROW_STUB(scrdtanim_enemy_bird)
ROW_STUB(scrdtanim_enemy_wolf) ROW_STUB(scrdtanim_enemy_dragon) ROW_STUB(scrdtanim_enemy_mouse)
ROW_STUB(scrdtanim_enemy_frog) ROW_STUB(scrdtanim_enemy_other)

// Stats and status effects: the status definitions.
ROW_STUB(scrdthbs_none) ROW_STUB(scrdthbs_smite) ROW_STUB(scrdthbs_haste) ROW_STUB(scrdthbs_stoneskin)
ROW_STUB(scrdthbs_lucky) ROW_STUB(scrdthbs_super) ROW_STUB(scrdthbs_flutterstep) ROW_STUB(scrdthbs_counter)
ROW_STUB(scrdthbs_strike) ROW_STUB(scrdthbs_flow) ROW_STUB(scrdthbs_player) ROW_STUB(scrdthbs_sniper)
ROW_STUB(scrdthbs_spsword) ROW_STUB(scrdthbs_curse) ROW_STUB(scrdthbs_bleed) ROW_STUB(scrdthbs_spark)
ROW_STUB(scrdthbs_decay) ROW_STUB(scrdthbs_poison) ROW_STUB(scrdthbs_burn) ROW_STUB(scrdthbs_ghostflame)
ROW_STUB(scrdthbs_birds) ROW_STUB(scrdthbs_frogs) ROW_STUB(scrdthbs_mice) ROW_STUB(scrdthbs_wolf)
ROW_STUB(scrdthbs_fieldlimit) ROW_STUB(scrdthbs_order)

// The classes: their moves.
ROW_STUB(scrdtmv_none_0) ROW_STUB(scrdtmv_none_1) ROW_STUB(scrdtmv_none_2) ROW_STUB(scrdtmv_none_3)
ROW_STUB(scrdtmv_wizard_0) ROW_STUB(scrdtmv_wizard_1) ROW_STUB(scrdtmv_wizard_2) ROW_STUB(scrdtmv_wizard_3)
ROW_STUB(scrdtmv_assassin_0) ROW_STUB(scrdtmv_assassin_1) ROW_STUB(scrdtmv_assassin_2) ROW_STUB(scrdtmv_assassin_3)
ROW_STUB(scrdtmv_hblade_0) ROW_STUB(scrdtmv_hblade_1) ROW_STUB(scrdtmv_hblade_2) ROW_STUB(scrdtmv_hblade_3)
ROW_STUB(scrdtmv_dancer_0) ROW_STUB(scrdtmv_dancer_1) ROW_STUB(scrdtmv_dancer_2) ROW_STUB(scrdtmv_dancer_3)
ROW_STUB(scrdtmv_druid_0) ROW_STUB(scrdtmv_druid_1) ROW_STUB(scrdtmv_druid_2) ROW_STUB(scrdtmv_druid_3)
ROW_STUB(scrdtmv_spsword_0) ROW_STUB(scrdtmv_spsword_1) ROW_STUB(scrdtmv_spsword_2) ROW_STUB(scrdtmv_spsword_3)
ROW_STUB(scrdtmv_sniper_0) ROW_STUB(scrdtmv_sniper_1) ROW_STUB(scrdtmv_sniper_2) ROW_STUB(scrdtmv_sniper_3)
ROW_STUB(scrdtmv_bruiser_0) ROW_STUB(scrdtmv_bruiser_1) ROW_STUB(scrdtmv_bruiser_2) ROW_STUB(scrdtmv_bruiser_3)
ROW_STUB(scrdtmv_defender_0) ROW_STUB(scrdtmv_defender_1) ROW_STUB(scrdtmv_defender_2) ROW_STUB(scrdtmv_defender_3)
ROW_STUB(scrdtmv_ancient_0) ROW_STUB(scrdtmv_ancient_1) ROW_STUB(scrdtmv_ancient_2) ROW_STUB(scrdtmv_ancient_3)

// The item database: one definition per item.
ROW_STUB(scrdtit_raven_grimoire) ROW_STUB(scrdtit_blackwing_staff) ROW_STUB(scrdtit_curse_talon)
ROW_STUB(scrdtit_darkmagic_blade) ROW_STUB(scrdtit_witchs_cloak) ROW_STUB(scrdtit_crowfeather_hairpin)
ROW_STUB(scrdtit_redblack_ribbon) ROW_STUB(scrdtit_opal_necklace) ROW_STUB(scrdtit_sleeping_greatbow)
ROW_STUB(scrdtit_crescentmoon_dagger) ROW_STUB(scrdtit_lullaby_harp) ROW_STUB(scrdtit_nightstar_grimoire)
ROW_STUB(scrdtit_moon_pendant) ROW_STUB(scrdtit_pajama_hat) ROW_STUB(scrdtit_stuffed_zazeza)
ROW_STUB(scrdtit_nightingale_gown) ROW_STUB(scrdtit_eternity_flute) ROW_STUB(scrdtit_timewarp_wand)
ROW_STUB(scrdtit_chrome_shield) ROW_STUB(scrdtit_clockwork_tome) ROW_STUB(scrdtit_haste_boots)
ROW_STUB(scrdtit_timemage_cap) ROW_STUB(scrdtit_starry_cloak) ROW_STUB(scrdtit_gemini_necklace)
ROW_STUB(scrdtit_hawkfeather_fan) ROW_STUB(scrdtit_windbite_dagger) ROW_STUB(scrdtit_pidgeon_bow)
ROW_STUB(scrdtit_shinsoku_katana) ROW_STUB(scrdtit_eaglewing_charm) ROW_STUB(scrdtit_sparrow_feather)
ROW_STUB(scrdtit_winged_cap) ROW_STUB(scrdtit_thiefs_coat) ROW_STUB(scrdtit_vampiric_dagger)
ROW_STUB(scrdtit_bloody_bandage) ROW_STUB(scrdtit_leech_staff) ROW_STUB(scrdtit_bloodhound_greatsword)
ROW_STUB(scrdtit_reaper_cloak) ROW_STUB(scrdtit_bloodflower_brooch) ROW_STUB(scrdtit_wolf_hood)
ROW_STUB(scrdtit_blood_vial) ROW_STUB(scrdtit_black_wakizashi) ROW_STUB(scrdtit_throwing_dagger)
ROW_STUB(scrdtit_assassins_knife) ROW_STUB(scrdtit_ninjutsu_scroll) ROW_STUB(scrdtit_shadow_bracelet)
ROW_STUB(scrdtit_ninja_robe) ROW_STUB(scrdtit_kunoichi_hood) ROW_STUB(scrdtit_shinobi_tabi)
ROW_STUB(scrdtit_dragonhead_spear) ROW_STUB(scrdtit_granite_greatsword) ROW_STUB(scrdtit_greysteel_shield)
ROW_STUB(scrdtit_stonebreaker_staff) ROW_STUB(scrdtit_tough_gauntlet) ROW_STUB(scrdtit_rockdragon_mail)
ROW_STUB(scrdtit_obsidian_hairpin) ROW_STUB(scrdtit_iron_grieves) ROW_STUB(scrdtit_volcano_spear)
ROW_STUB(scrdtit_reddragon_blade) ROW_STUB(scrdtit_flame_bow) ROW_STUB(scrdtit_meteor_staff)
ROW_STUB(scrdtit_phoenix_charm) ROW_STUB(scrdtit_firescale_corset) ROW_STUB(scrdtit_demon_horns)
ROW_STUB(scrdtit_flamewalker_boots) ROW_STUB(scrdtit_diamond_shield) ROW_STUB(scrdtit_peridot_rapier)
ROW_STUB(scrdtit_garnet_staff) ROW_STUB(scrdtit_sapphire_violin) ROW_STUB(scrdtit_emerald_chestplate)
ROW_STUB(scrdtit_amethyst_bracelet) ROW_STUB(scrdtit_topaz_charm) ROW_STUB(scrdtit_ruby_circlet)
ROW_STUB(scrdtit_brightstorm_spear) ROW_STUB(scrdtit_bolt_staff) ROW_STUB(scrdtit_lightning_bow)
ROW_STUB(scrdtit_darkstorm_knife) ROW_STUB(scrdtit_darkcloud_necklace) ROW_STUB(scrdtit_crown_of_storms)
ROW_STUB(scrdtit_thunderclap_gloves) ROW_STUB(scrdtit_storm_petticoat) ROW_STUB(scrdtit_holy_greatsword)
ROW_STUB(scrdtit_sacred_bow) ROW_STUB(scrdtit_purification_rod) ROW_STUB(scrdtit_ornamental_bell)
ROW_STUB(scrdtit_shrinemaidens_kosode) ROW_STUB(scrdtit_redwhite_ribbon) ROW_STUB(scrdtit_divine_mirror)
ROW_STUB(scrdtit_golden_chime) ROW_STUB(scrdtit_book_of_cheats) ROW_STUB(scrdtit_golden_katana)
ROW_STUB(scrdtit_glittering_trumpet) ROW_STUB(scrdtit_royal_staff) ROW_STUB(scrdtit_ballroom_gown)
ROW_STUB(scrdtit_silver_coin) ROW_STUB(scrdtit_queens_crown) ROW_STUB(scrdtit_mimick_rabbitfoot)
ROW_STUB(scrdtit_butterfly_ocarina) ROW_STUB(scrdtit_fairy_spear) ROW_STUB(scrdtit_moss_shield)
ROW_STUB(scrdtit_floral_bow) ROW_STUB(scrdtit_blue_rose) ROW_STUB(scrdtit_sunflower_crown)
ROW_STUB(scrdtit_midsummer_dress) ROW_STUB(scrdtit_grasswoven_bracelet) ROW_STUB(scrdtit_snakefang_dagger)
ROW_STUB(scrdtit_ivy_staff) ROW_STUB(scrdtit_deathcap_tome) ROW_STUB(scrdtit_spiderbite_bow)
ROW_STUB(scrdtit_compound_gloves) ROW_STUB(scrdtit_poisonfrog_charm) ROW_STUB(scrdtit_venom_hood)
ROW_STUB(scrdtit_chemists_coat) ROW_STUB(scrdtit_seashell_shield) ROW_STUB(scrdtit_necronomicon)
ROW_STUB(scrdtit_tidal_greatsword) ROW_STUB(scrdtit_occult_dagger) ROW_STUB(scrdtit_mermaid_scale)
ROW_STUB(scrdtit_hydrous_blob) ROW_STUB(scrdtit_abyss_artifact) ROW_STUB(scrdtit_lost_pendant)
ROW_STUB(scrdtit_sawtooth_cleaver) ROW_STUB(scrdtit_ravens_dagger) ROW_STUB(scrdtit_killing_note)
ROW_STUB(scrdtit_blacksteel_buckler) ROW_STUB(scrdtit_nightguard_gloves) ROW_STUB(scrdtit_snipers_eyeglasses)
ROW_STUB(scrdtit_darkmage_charm) ROW_STUB(scrdtit_firststrike_bracelet) ROW_STUB(scrdtit_obsidian_rod)
ROW_STUB(scrdtit_darkglass_spear) ROW_STUB(scrdtit_timespace_dagger) ROW_STUB(scrdtit_quartz_shield)
ROW_STUB(scrdtit_pocketwatch) ROW_STUB(scrdtit_nova_crown) ROW_STUB(scrdtit_blackhole_charm)
ROW_STUB(scrdtit_twinstar_earrings) ROW_STUB(scrdtit_kyou_no_omikuji) ROW_STUB(scrdtit_youkai_bracelet)
ROW_STUB(scrdtit_oni_staff) ROW_STUB(scrdtit_kappa_shield) ROW_STUB(scrdtit_usagi_kamen)
ROW_STUB(scrdtit_red_tanzaku) ROW_STUB(scrdtit_vega_spear) ROW_STUB(scrdtit_altair_dagger)
ROW_STUB(scrdtit_ghost_spear) ROW_STUB(scrdtit_phantom_dagger) ROW_STUB(scrdtit_cursed_candlestaff)
ROW_STUB(scrdtit_haunted_gloves) ROW_STUB(scrdtit_old_bonnet) ROW_STUB(scrdtit_maid_outfit)
ROW_STUB(scrdtit_calling_bell) ROW_STUB(scrdtit_smoke_shield) ROW_STUB(scrdtit_grandmaster_spear)
ROW_STUB(scrdtit_teacher_knife) ROW_STUB(scrdtit_tactician_rod) ROW_STUB(scrdtit_spiked_shield)
ROW_STUB(scrdtit_battlemaiden_armor) ROW_STUB(scrdtit_gladiator_helmet) ROW_STUB(scrdtit_lancer_gauntlets)
ROW_STUB(scrdtit_lion_charm) ROW_STUB(scrdtit_bluebolt_staff) ROW_STUB(scrdtit_lapis_sword)
ROW_STUB(scrdtit_shockwave_tome) ROW_STUB(scrdtit_battery_shield) ROW_STUB(scrdtit_raiju_crown)
ROW_STUB(scrdtit_staticshock_earrings) ROW_STUB(scrdtit_stormdance_gown) ROW_STUB(scrdtit_blackbolt_ribbon)
ROW_STUB(scrdtit_crane_katana) ROW_STUB(scrdtit_falconfeather_dagger) ROW_STUB(scrdtit_tornado_staff)
ROW_STUB(scrdtit_cloud_guard) ROW_STUB(scrdtit_hermes_bow) ROW_STUB(scrdtit_talon_charm) ROW_STUB(scrdtit_tiny_wings)
ROW_STUB(scrdtit_feathered_overcoat) ROW_STUB(scrdtit_sandpriestess_spear) ROW_STUB(scrdtit_flamedancer_dagger)
ROW_STUB(scrdtit_whiteflame_staff) ROW_STUB(scrdtit_sacred_shield) ROW_STUB(scrdtit_marble_clasp)
ROW_STUB(scrdtit_sun_pendant) ROW_STUB(scrdtit_tiny_hourglass) ROW_STUB(scrdtit_desert_earrings)
ROW_STUB(scrdtit_giant_stone_club) ROW_STUB(scrdtit_ruins_sword) ROW_STUB(scrdtit_mountain_staff)
ROW_STUB(scrdtit_boulder_shield) ROW_STUB(scrdtit_golems_claymore) ROW_STUB(scrdtit_stoneplate_armor)
ROW_STUB(scrdtit_sacredstone_charm) ROW_STUB(scrdtit_clay_zazeza) ROW_STUB(scrdtit_waterfall_polearm)
ROW_STUB(scrdtit_vorpal_dao) ROW_STUB(scrdtit_jade_staff) ROW_STUB(scrdtit_reflection_shield)
ROW_STUB(scrdtit_butterfly_hairpin) ROW_STUB(scrdtit_watermage_pendant) ROW_STUB(scrdtit_raindrop_earrings)
ROW_STUB(scrdtit_aquamarine_bracelet)

// Item patterns: pickups, potions and move upgrades.
ROW_STUB(scrdtpk_pickup) ROW_STUB(scrdtpk_potion) ROW_STUB(scrdtpk_upgrade)

#undef ROW_STUB

}  // namespace kts
