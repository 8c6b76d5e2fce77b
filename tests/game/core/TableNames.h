#pragma once
// The row scripts the table driver runs, in the order the game's tables give them.
namespace kwtest {

// The animation groups.
inline const char* const kAnimationGroups[] = {
    "scrdtanim_player",      "scrdtanim_charselect",  "scrdtanim_npc",        "scrdtanim_enemy_bird",
    "scrdtanim_enemy_wolf",  "scrdtanim_enemy_dragon", "scrdtanim_enemy_mouse", "scrdtanim_enemy_frog",
    "scrdtanim_enemy_other",
};

// The status definitions.
inline const char* const kStatusRows[] = {
    "scrdthbs_none", "scrdthbs_smite", "scrdthbs_haste", "scrdthbs_stoneskin", "scrdthbs_lucky", "scrdthbs_super",
    "scrdthbs_flutterstep", "scrdthbs_counter", "scrdthbs_strike", "scrdthbs_flow", "scrdthbs_player",
    "scrdthbs_sniper", "scrdthbs_spsword", "scrdthbs_curse", "scrdthbs_bleed", "scrdthbs_spark", "scrdthbs_decay",
    "scrdthbs_poison", "scrdthbs_burn", "scrdthbs_ghostflame", "scrdthbs_birds", "scrdthbs_frogs", "scrdthbs_mice",
    "scrdthbs_wolf", "scrdthbs_fieldlimit", "scrdthbs_order",
};

// The class moves: the empty ones, then the ten classes, four moves each.
inline const char* const kClasses[] = {
    "wizard", "assassin", "hblade", "dancer", "druid", "spsword", "sniper", "bruiser", "defender", "ancient",
};
inline const char* const kMoveRows[] = {
    "scrdtmv_none_0", "scrdtmv_none_1", "scrdtmv_none_2", "scrdtmv_none_3", "scrdtmv_wizard_0", "scrdtmv_wizard_1",
    "scrdtmv_wizard_2", "scrdtmv_wizard_3", "scrdtmv_assassin_0", "scrdtmv_assassin_1", "scrdtmv_assassin_2",
    "scrdtmv_assassin_3", "scrdtmv_hblade_0", "scrdtmv_hblade_1", "scrdtmv_hblade_2", "scrdtmv_hblade_3",
    "scrdtmv_dancer_0", "scrdtmv_dancer_1", "scrdtmv_dancer_2", "scrdtmv_dancer_3", "scrdtmv_druid_0",
    "scrdtmv_druid_1", "scrdtmv_druid_2", "scrdtmv_druid_3", "scrdtmv_spsword_0", "scrdtmv_spsword_1",
    "scrdtmv_spsword_2", "scrdtmv_spsword_3", "scrdtmv_sniper_0", "scrdtmv_sniper_1", "scrdtmv_sniper_2",
    "scrdtmv_sniper_3", "scrdtmv_bruiser_0", "scrdtmv_bruiser_1", "scrdtmv_bruiser_2", "scrdtmv_bruiser_3",
    "scrdtmv_defender_0", "scrdtmv_defender_1", "scrdtmv_defender_2", "scrdtmv_defender_3", "scrdtmv_ancient_0",
    "scrdtmv_ancient_1", "scrdtmv_ancient_2", "scrdtmv_ancient_3",
};

// The items, 25 sets of eight (key without "it_"), and the pool of each set.
inline const char* const kItems[] = {
    "raven_grimoire", "blackwing_staff", "curse_talon", "darkmagic_blade", "witchs_cloak", "crowfeather_hairpin",
    "redblack_ribbon", "opal_necklace", "sleeping_greatbow", "crescentmoon_dagger", "lullaby_harp",
    "nightstar_grimoire", "moon_pendant", "pajama_hat", "stuffed_zazeza", "nightingale_gown", "eternity_flute",
    "timewarp_wand", "chrome_shield", "clockwork_tome", "haste_boots", "timemage_cap", "starry_cloak",
    "gemini_necklace", "hawkfeather_fan", "windbite_dagger", "pidgeon_bow", "shinsoku_katana", "eaglewing_charm",
    "sparrow_feather", "winged_cap", "thiefs_coat", "vampiric_dagger", "bloody_bandage", "leech_staff",
    "bloodhound_greatsword", "reaper_cloak", "bloodflower_brooch", "wolf_hood", "blood_vial", "black_wakizashi",
    "throwing_dagger", "assassins_knife", "ninjutsu_scroll", "shadow_bracelet", "ninja_robe", "kunoichi_hood",
    "shinobi_tabi", "dragonhead_spear", "granite_greatsword", "greysteel_shield", "stonebreaker_staff",
    "tough_gauntlet", "rockdragon_mail", "obsidian_hairpin", "iron_grieves", "volcano_spear", "reddragon_blade",
    "flame_bow", "meteor_staff", "phoenix_charm", "firescale_corset", "demon_horns", "flamewalker_boots",
    "diamond_shield", "peridot_rapier", "garnet_staff", "sapphire_violin", "emerald_chestplate", "amethyst_bracelet",
    "topaz_charm", "ruby_circlet", "brightstorm_spear", "bolt_staff", "lightning_bow", "darkstorm_knife",
    "darkcloud_necklace", "crown_of_storms", "thunderclap_gloves", "storm_petticoat", "holy_greatsword", "sacred_bow",
    "purification_rod", "ornamental_bell", "shrinemaidens_kosode", "redwhite_ribbon", "divine_mirror", "golden_chime",
    "book_of_cheats", "golden_katana", "glittering_trumpet", "royal_staff", "ballroom_gown", "silver_coin",
    "queens_crown", "mimick_rabbitfoot", "butterfly_ocarina", "fairy_spear", "moss_shield", "floral_bow", "blue_rose",
    "sunflower_crown", "midsummer_dress", "grasswoven_bracelet", "snakefang_dagger", "ivy_staff", "deathcap_tome",
    "spiderbite_bow", "compound_gloves", "poisonfrog_charm", "venom_hood", "chemists_coat", "seashell_shield",
    "necronomicon", "tidal_greatsword", "occult_dagger", "mermaid_scale", "hydrous_blob", "abyss_artifact",
    "lost_pendant", "sawtooth_cleaver", "ravens_dagger", "killing_note", "blacksteel_buckler", "nightguard_gloves",
    "snipers_eyeglasses", "darkmage_charm", "firststrike_bracelet", "obsidian_rod", "darkglass_spear",
    "timespace_dagger", "quartz_shield", "pocketwatch", "nova_crown", "blackhole_charm", "twinstar_earrings",
    "kyou_no_omikuji", "youkai_bracelet", "oni_staff", "kappa_shield", "usagi_kamen", "red_tanzaku", "vega_spear",
    "altair_dagger", "ghost_spear", "phantom_dagger", "cursed_candlestaff", "haunted_gloves", "old_bonnet",
    "maid_outfit", "calling_bell", "smoke_shield", "grandmaster_spear", "teacher_knife", "tactician_rod",
    "spiked_shield", "battlemaiden_armor", "gladiator_helmet", "lancer_gauntlets", "lion_charm", "bluebolt_staff",
    "lapis_sword", "shockwave_tome", "battery_shield", "raiju_crown", "staticshock_earrings", "stormdance_gown",
    "blackbolt_ribbon", "crane_katana", "falconfeather_dagger", "tornado_staff", "cloud_guard", "hermes_bow",
    "talon_charm", "tiny_wings", "feathered_overcoat", "sandpriestess_spear", "flamedancer_dagger",
    "whiteflame_staff", "sacred_shield", "marble_clasp", "sun_pendant", "tiny_hourglass", "desert_earrings",
    "giant_stone_club", "ruins_sword", "mountain_staff", "boulder_shield", "golems_claymore", "stoneplate_armor",
    "sacredstone_charm", "clay_zazeza", "waterfall_polearm", "vorpal_dao", "jade_staff", "reflection_shield",
    "butterfly_hairpin", "watermage_pendant", "raindrop_earrings", "aquamarine_bracelet",
};
inline const int kSetPool[25] = {2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

inline const char* const kPickupRows[] = {
    "scrdtpk_pickup", "scrdtpk_potion", "scrdtpk_upgrade",
};

// The projectile looks' keys, then the projectile sound sets and the keys they register.
inline const char* const kLookKeys[] = {
    "pjn_none",  "pjb_invis",  "pjb_water", "pjb_dark",  "pjb_dark2", "pjb_fire",   "pjb_fire2",  "pjb_light",
    "pjb_light2", "pjb_blade", "pjl_laser", "pjr_ray",   "pjln_line", "pjdn_donut", "pjcn_cone", "pjcr_circle",
};
inline const char* const kSoundSetRows[] = {
    "sfxset_empty", "sfxset_generic", "sfxset_ray", "sfxset_player_wizard", "sfxset_player_assassin",
    "sfxset_player_hblade", "sfxset_player_dancer", "sfxset_player_druid", "sfxset_player_spsword",
    "sfxset_player_sniper", "sfxset_player_bruiser", "sfxset_player_defender", "sfxset_player_ancient",
    "sfxset_player_ancient_pet", "sfxset_water", "sfxset_dark", "sfxset_dark2", "sfxset_fire", "sfxset_fire2",
    "sfxset_light", "sfxset_light2", "sfxset_blade", "sfxset_enemy", "sfxset_item_hydra",
};
inline const char* const kSoundSetKeys[] = {
    "sfxset_empty", "sfxset_generic", "sfxset_ray",     "sfxset_wizard", "sfxset_assassin", "sfxset_hblade",
    "sfxset_dancer", "sfxset_druid",  "sfxset_spsword", "sfxset_sniper", "sfxset_bruiser",  "sfxset_defender",
    "sfxset_ancient", "sfxset_ancient_pet", "sfxset_water", "sfxset_dark", "sfxset_dark2", "sfxset_fire",
    "sfxset_fire2", "sfxset_light", "sfxset_light2", "sfxset_blade", "sfxset_enemy", "sfxset_hydra",
};

}  // namespace kwtest
