#pragma once
// Script utilities, data sheets, save files, configuration and the game's start-up:
// the scripts of these subsystems and their variables.
#include "game/common/common.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/core/vars.def"
#include "game/kts/vars_end.h"

// --- interpolation and percentages (interpolation.cpp) ------------------------------------------
Value math_percent_between(const Value& a, const Value& b, const Value& t);
Value math_percent_between_unbound(const Value& a, const Value& b, const Value& t);
Value math_percent_get(const Value& a, const Value& b, const Value& x);
Value math_percent_get_bound(const Value& a, const Value& b, const Value& x);
Value math_lerp_between(const Value& from, const Value& to, const Value& start, const Value& duration,
                        const Value& now);
Value math_lerp_between_unbound(const Value& from, const Value& to, const Value& start, const Value& duration,
                                const Value& now);
Value math_lerp_smooth_gt(Value current, Value target, Value steps, Value threshold = undefined);
Value math_lerp_smooth_ct(Value current, Value target, Value steps, Value snap = undefined);
Value math_bounce_lerp(const Value& from, const Value& to, const Value& start, const Value& end, const Value& now);
Value math_fit_within(const Value& size, const Value& room);

// --- easing curves, waves and fades (easing.cpp) -------------------------------------------------
Value math_fade_in_and_out(const Value& fadeIn, const Value& fadeOut, const Value& start, const Value& duration,
                           const Value& now);
Value math_wave_between(const Value& a, const Value& b, const Value& period, const Value& start, const Value& now);
Value math_loop_between(const Value& a, const Value& b, const Value& period, const Value& start, const Value& now);
Value math_parabola(const Value& edge, const Value& peak, const Value& width, const Value& clamp, const Value& x);
Value math_smooth_in_out(const Value& t);

// --- periodic timing and rate scaling (timing.cpp) -----------------------------------------------
Value math_check_interval(const Value& low, const Value& high, const Value& x);
Value math_repeat_each_interval(const Value& interval, const Value& previous, const Value& current);
Value math_repeat_interval_times(const Value& interval, const Value& previous, const Value& current);
Value math_inc_per_frame(const Value& amount);
Value math_inc_per_second(const Value& amount);
Value math_increment_loop(const Value& minimum, const Value& maximum, const Value& step, const Value& value);

// --- number utilities (numbers.cpp) ----------------------------------------------------------------
Value math_bound(const Value& x, const Value& a, const Value& b);
Value math_bound_rad(Value angle);
Value math_contained_exclusive(const Value& x, const Value& low, const Value& high);
Value math_mirror(const Value& x, const Value& centre);
Value math_modulo(const Value& x, const Value& m);
Value math_round_mult(const Value& x, const Value& m);
Value math_diff(const Value& a, const Value& b);
Value math_deg_to_rad(const Value& degrees);
Value math_rad_to_deg(const Value& radians);

// --- random choice and context switches (choice.cpp) ---------------------------------------------
Value math_coinflip(Value flag = undefined);
Value math_random_sign();
Value math_random_range(const Value& a, const Value& b);
Value math_random_range_int(const Value& a, const Value& b);
Value math_random_switch(const Args& args);
Value math_ranged_switch(const Args& args);
Value math_sparkle_check(const Value& period);
Value scr_diffswitch(const Args& args);
Value scr_obswitch(const Value& offline = undefined, const Value& host = undefined, const Value& client = undefined);
Value scr_plnumswitch(const Value& one = undefined, const Value& two = undefined, const Value& three = undefined,
                      const Value& four = undefined);

// --- player bit sets (bitsets.cpp) -----------------------------------------------------------------
Value math_make_binary(const Args& args);
Value math_bin_check(const Value& mask, const Value& index);
Value math_bin_count(Value mask);
Value math_bin_to_ind(const Value& mask);

// --- geometry (geometry.cpp) -------------------------------------------------------------------------
Value math_point_within_rect(const Value& px, const Value& py, const Value& x1, const Value& y1, const Value& x2,
                             const Value& y2, const Value& x3, const Value& y3, const Value& x4, const Value& y4);

// --- the older interface's set-up and one-call shims (legacy.cpp) ---------------------------------
Value compat_init_global();                   // __init_global
Value compat_global_object_depths();          // __global_object_depths
Value object_get_depth(const Value& object);
Value instance_create(const Value& x, const Value& y, const Value& object);
Value sound_stop(const Value& sound);
Value texture_set_repeat(const Value& enable);

// --- segments, lines and intervals (lines.cpp) --------------------------------------------------------
Value math_distsq_line_point(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& px,
                             const Value& py);
Value math_line_check_left(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& px,
                           const Value& py);
Value math_dist_line_plane(const Value& a, const Value& b, const Value& x);

// --- battlefield coordinates and text alignment (battlefield.cpp) ----------------------------------
Value scr_get_rx(const Value& f, const Value& mode = undefined);
Value scr_get_ry(const Value& f, const Value& mode = undefined);
Value scr_align(const Value& align);

// --- the older interface's world transforms (transforms.cpp) --------------------------------------
Value d3d_transform_set_identity();
Value d3d_transform_stack_clear();
Value d3d_transform_add_translation(const Value& xt, const Value& yt, const Value& zt);
Value d3d_transform_add_rotation_x(const Value& angle);
Value d3d_transform_add_rotation_y(const Value& angle);
Value d3d_transform_add_rotation_z(const Value& angle);
Value d3d_transform_add_rotation_axis(const Value& xa, const Value& ya, const Value& za, const Value& angle);
Value d3d_transform_add_rotation_xyz(const Value& xAngle, const Value& yAngle, const Value& zAngle);

// --- the older interface's 3D primitives (primitives3d.cpp) ---------------------------------------
Value compat_init_d3d();  // __init_d3d
Value d3d_primitive_begin(const Value& kind);
Value d3d_primitive_begin_texture(const Value& kind, const Value& texture);
Value d3d_vertex_colour(const Value& x, const Value& y, const Value& z, const Value& colour, const Value& alpha);
Value d3d_vertex_normal_texture(const Value& x, const Value& y, const Value& z, const Value& nx, const Value& ny,
                                const Value& nz, const Value& xtex, const Value& ytex);
Value d3d_primitive_end();

// --- the older interface's textured shapes (shapes3d.cpp) --------------------------------------------
Value d3d_draw_block(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                     const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat);
Value d3d_draw_floor(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                     const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat);
Value d3d_draw_wall(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                    const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat);
Value d3d_draw_cone(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                    const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat,
                    const Value& closed, const Value& steps);
Value d3d_draw_cylinder(const Value& x1, const Value& y1, const Value& z1, const Value& x2, const Value& y2,
                        const Value& z2, const Value& texture, const Value& hrepeat, const Value& vrepeat,
                        const Value& closed, const Value& steps);

// --- the older interface's 3D mode, fog and projections (render3d.cpp) -----------------------------
Value d3d_start();
Value d3d_end();
Value d3d_set_fog(const Value& enable, const Value& colour, const Value& start, const Value& end);
Value d3d_set_projection_ext(const Value& xfrom, const Value& yfrom, const Value& zfrom, const Value& xto,
                             const Value& yto, const Value& zto, const Value& xup, const Value& yup,
                             const Value& zup, const Value& angle, const Value& aspect, const Value& znear,
                             const Value& zfar);
Value d3d_set_projection_ortho(const Value& x, const Value& y, const Value& w, const Value& h, const Value& angle);

// --- the older interface's view properties (views.cpp) ---------------------------------------------
Value compat_init_view();                                                               // __init_view
Value compat_view_get(const Value& code, const Value& view);                            // __view_get
Value compat_view_set(const Value& code, const Value& view, const Value& value);        // __view_set
Value compat_view_set_internal(const Value& code, const Value& view, const Value& value);  // __view_set_internal

// --- the older interface's backgrounds by slot (backgrounds.cpp) -----------------------------------
Value compat_init_background();                                                 // __init_background
Value compat_background_set(const Value& code, const Value& slot, const Value& value);  // __background_set
Value compat_background_get_element(const Value& slot);                         // __background_get_element
Value compat_background_set_element(const Args& args);                          // __background_set_element
Value compat_background_set_internal(const Value& code, const Value& slot, const Value& value,
                                     const Value& info);                        // __background_set_internal
Value compat_background_get_internal(Value code, Value slot, Value info);       // __background_get_internal

// --- interface and view coordinates (coordinates.cpp) ---------------------------------------------
Value scr_get_gx(const Value& offset, const Value& anchor = undefined);
Value scr_get_gy(const Value& offset, const Value& anchor = undefined);
Value scr_get_sx(const Value& fraction, const Value& anchor = undefined);
Value scr_get_sy(const Value& fraction, const Value& anchor = undefined);
Value scr_get_vx(const Value& offset, const Value& anchor = undefined);
Value scr_get_vy(const Value& offset, const Value& anchor = undefined);
Value scr_get_v2gx(const Value& roomX, const Value& view);
Value scr_get_v2gy(const Value& roomY, const Value& view);
Value scr_get_g2vx(const Value& guiX, const Value& view);
Value scr_get_g2vy(const Value& guiY, const Value& view);

// --- colours (colours.cpp) ---------------------------------------------------------------------------
Value rgb(const Value& red, const Value& green, const Value& blue);
Value hsv(const Value& hue, const Value& saturation, const Value& value);
Value hls(const Value& hue, const Value& lightness, const Value& saturation);
Value scr_color_to_int(const Value& color);
Value scr_int_to_color(const Value& n);
Value math_color_average(const Value& color1, const Value& color2, const Value& t);
Value math_color_inverse(const Value& color);
Value math_wave_color(const Value& color1, const Value& color2, const Value& period, const Value& time);
Value scr_change_highlight_by_color(const Value& color, const Value& slot);

// --- arrays and small utilities (arrays.cpp) ---------------------------------------------------------
Value subarray_2d_simple(const Value& array, const Value& firstColumn, const Value& firstRow);
Value subarray_2d(Value array, Value x1, Value y1, Value x2, Value y2);
Value math_array_shuffled(const Value& n);
Value boolstr(const Value& value);
Value scr_nothing();

// --- the trinket table (trinkets.cpp) -------------------------------------------------------------
Value scrtr_data_set(const Value& key);
Value scrtr_data_elm(const Args& args);
Value scrtr_data_trig(const Args& args);
Value scrdt_trinket(const Value& t);

// --- the class table's row routines (allyrows.cpp) -------------------------------------------------
Value scral_data_set(const Args& args);
Value scral_data_elm(const Args& args);
Value scral_data_stat(const Args& args);
Value scral_data_color(const Args& args);

// --- battle actor set-up (actors.cpp) ----------------------------------------------------------------
Value scrdt_ally(const Value& c, const Value& pal);
Value scrdt_enemy(const Value& e);

// --- the hallway table (hallways.cpp) ----------------------------------------------------------------
Value scrhw_data_set(const Value& key);
Value scrhw_data_elm(const Args& args);
Value scr_readsheet_populate_possible_halls();

// --- designer sheet loaders (sheetloaders.cpp) -----------------------------------------------------
Value scr_readsheet_ally(const Value& file, const Value& spriteName, const Value& useLoadedSprite);
Value scr_readsheet_enemy(const Value& file, const Value& spriteName, const Value& useLoadedSprite);
Value scr_readsheet_encounter(const Value& file);
Value scr_readsheet_init_itemtypes();
Value scr_readsheet_items(const Value& file, const Value& spriteName, const Value& useLoadedSprite);
Value scr_readsheet_anim(const Value& file);

// --- readers of received message fields (readers.cpp) ---------------------------------------------
Value scrom_read_bool(const Value& map, const Value& key);
Value scrom_read_num_bound(const Value& map, const Value& key, const Value& fallback, const Value& limit);
Value scrom_read_string(const Value& map, const Value& key);

// --- item rows (itemrows.cpp) ----------------------------------------------------------------------
Value scrit_data_set(const Value& key, const Value& level);
Value scrit_data_elm(const Args& args);
Value scrit_data_cdinfo(const Args& args);
Value scrit_data_stat(const Args& args);
Value scrit_data_hitbox(const Args& args);
Value scrit_data_trig(const Args& args);
Value scritsw(const Args& args);

// --- item registration order and treasure pools (items.cpp) -----------------------------------------
Value scr_item_internal_data();
Value scr_readsheet_populate_possible_items();

// --- class moves, pickups and the gem elements of move rows (moves.cpp) -----------------------------
Value scr_move_internal_data();
Value scr_pickup_internal_data();
Value scrit_elmsw(const Args& args);
Value scrit_elmret(const Args& args);
Value scrmv_elm_colors(const Value& useGcd);

// --- the status-effect table and the status flags (statuses.cpp) ------------------------------------
Value scrhbs_data_set(const Value& key);
Value scrhbs_data_set_ext(const Value& key, const Value& nameKey);
Value scrhbs_data_elm(const Args& args);
Value scr_hbstatus_internal_data();
Value scr_hbstatus_set_data(const Value& statusId);
Value scr_readsheet_hbs(const Value& file, const Value& spriteName, const Value& useLoadedSprite);
Value scr_hbsflag_check(const Value& team, const Value& player, const Value& flag);

// --- trigger program headers of allies and statuses (triggerrows.cpp) -------------------------------
Value scral_data_trig(const Args& args);
Value scrhbs_data_trig(const Args& args);

// --- the table driver (tables.cpp) ---------------------------------------------------------------------
Value scr_readsheet_internal();
Value scr_projectile_internal_data();

// --- the projectile look table and the look definitions (projectiles.cpp) ----------------------
Value scrpj_data_set(const Value& key, const Value& type);
Value scrpj_bullet_data_row(const Args& args);
Value scrpj_laser_data_row(const Args& args);
Value scrpj_ray_data_row(const Args& args);
Value scrpj_line_data_row(const Args& args);
Value scrpj_donut_data_row(const Args& args);
Value scrpj_cone_data_row(const Args& args);
Value scrpj_circle_data_row(const Args& args);
Value scrdtpn_none(); Value scrdtpjb_invis(); Value scrdtpjb_water(); Value scrdtpjb_dark(); Value scrdtpjb_dark2();
Value scrdtpjb_fire(); Value scrdtpjb_fire2(); Value scrdtpjb_light(); Value scrdtpjb_light2();
Value scrdtpjb_blade(); Value scrdtpjl_laser(); Value scrdtpjr_ray(); Value scrdtpln_line(); Value scrdtpdn_donut();
Value scrdtpcn_cone(); Value scrdtpcr_circle();

// --- sound-effect sets and the music table (sounds.cpp) ------------------------------------------
Value sfxdt_data_set(const Value& key);
Value sfxdt_data_row(const Args& args);
Value sfxdt_pitch(const Value& slot, const Value& variant, const Value& pitch);
Value scrdt_music_data_set(const Value& id);
Value scrdt_music_data_elm(const Args& args);
Value scr_init_music();

// --- the sound-effect sets, run by the projectile data sheet (game/presentation/sfxsets.cpp) ----
Value sfxset_empty(); Value sfxset_generic(); Value sfxset_ray(); Value sfxset_player_wizard();
Value sfxset_player_assassin(); Value sfxset_player_hblade(); Value sfxset_player_dancer();
Value sfxset_player_druid(); Value sfxset_player_spsword(); Value sfxset_player_sniper();
Value sfxset_player_bruiser(); Value sfxset_player_defender(); Value sfxset_player_ancient();
Value sfxset_player_ancient_pet(); Value sfxset_water(); Value sfxset_dark(); Value sfxset_dark2();
Value sfxset_fire(); Value sfxset_fire2(); Value sfxset_light(); Value sfxset_light2(); Value sfxset_blade();
Value sfxset_enemy(); Value sfxset_item_hydra();

// --- animation frame lists and rows (animations.cpp) ---------------------------------------------
Value scrdt_anim_single(const Value& slot, const Value& rate, const Value& text);
Value scr_animations_internal_data();
Value scrdt_animations(const Value& key);

// --- dialogue entries (dialogrows.cpp) -------------------------------------------------------------
Value scrdt_dialog_entry(const Value& key, const Value& sheet, const Value& number);
Value scr_read_dialog_data();
Value scr_read_quest_data();

// --- text scripts these call, with the rest of localisation (game/text) ----------------------
Value csv_load(const Value& file, const Value& keepTrailing = undefined);
Value scr_get_list_from_string(const Value& text, const Value& separator);
Value scr_get_color_from_hexstring(const Value& text);
Value scr_stringsanitize_computer(const Value& text);
Value scr_stringsanitize_human(const Value& text);

// --- the title logo's decoration (logodeco.cpp) -----------------------------------------------------
Value scr_logodeco_init();
Value scr_logodeco_update(const Value& start, const Value& interval);
Value scr_logodeco_draw(const Value& x, const Value& y, const Value& alpha);

// --- game time and the time manager (gametime.cpp) ---------------------------------------------
Value scr_reset_game_time();
Value calc_game_time();
Value game_time();
Value percent_step_gt();
Value percent_step_ct();
Value scr_timegt_set(const Value& elapsed);
Value scr_should_update();
Value scr_battle_update_framestop();
Value scr_battle_update_time();

// --- per-instance timers on game time and on the clock (timers.cpp) ------------------------------
Value scr_timegt_reset();
Value scr_timegt_update();
Value scr_timegt_check(const Value& t);
Value scr_timegt_after(const Value& t);
Value scr_timegt_repeate_every(const Value& period, const Value& first);
Value scr_timegt_get();
Value scr_timegt_diff();
Value scr_timegt_percent_step();
Value scr_timect_reset();
Value scr_timect_update();
Value scr_timect_check(const Value& t);
Value scr_timect_after(const Value& t);
Value scr_timect_repeate_every(const Value& period, const Value& first);
Value scr_timect_get();
Value scr_timect_set(const Value& t);
Value scr_timect_percent_step();

// --- window, drawing space and frame rate (resolution.cpp) ---------------------------------------
Value scr_framerate_set();
Value scr_resolution_change();
Value scr_black_sidebars_draw();

// --- the window-frame package (gameframe.cpp) ----------------------------------------------------
Value gameframe_init();
Value gameframe_update();
Value gameframe_draw();
Value __display_set_gui_size_hook(const Value& width, const Value& height);

// --- the start-up's initialisers (battleroom.cpp, constants.cpp, runmap.cpp, battlestate.cpp,
// multistart.cpp) ---------------------------------------------------------------------------------
Value scr_init_battle_room();
Value scr_init_adventure_const();
Value scr_bookofcheats_init();
Value scr_init_adventure_inventory();
Value scr_init_adventure_map();
Value scr_init_battle_objects();
Value scr_init_multistart();

// --- the run-time image registry and the loading screen's prefetch lists (loadsprite.cpp) -----
Value scr_loadsprite_init();
Value scr_loadsprite_log_failure(const Value& path);
Value scr_loadsprite_add(const Value& path, const Value& frames);
Value scr_loadsprite_load(const Value& key, const Value& path, const Value& frames);
Value scr_loadsprite_load_align(const Value& key, const Value& path, const Value& frames, const Value& halign,
                                const Value& valign);
Value scr_loadsprite_load_pos(const Value& key, const Value& path, const Value& frames, const Value& xorig,
                              const Value& yorig);
Value scr_loadsprite_load_pos_async(const Value& key, const Value& path, const Value& frames, const Value& xorig,
                                    const Value& yorig);
Value scr_loadsprite_is_loaded(const Value& key);
Value scr_loadsprite_get(const Value& key);
Value scr_loadsprite_delete(const Value& key);
Value scr_loadsprite_clear();
Value scr_lis_common();
Value scr_lis_adventure();
Value scr_loadscreen_init_sprites();

// --- the loading screen's scripts (loadingscreen.cpp) ---------------------------------------------
Value scr_load_room(const Value& target, const Value& speed);
Value scr_load_room_noassetclear(const Value& target, const Value& speed);
Value scr_load_set_color(const Value& colour);
Value scr_is_loading();

// An animation's image loaded at once, from the sprite sets (game/presentation/spritesets.cpp).
Value lsm_load_anim_key(Value key, Value reload = undefined);

// --- scripts of later subsystems, stubbed until they land (stubs.cpp) ---------------------------
Value protobuild_new(const Value& header);
Value scr_init_online();
Value scr_online_read_save();
Value scr_init_online_swears();
Value scr_init_online_protocol();
Value scr_init_online_patterns_var();
Value scr_init_online_patterns();
Value scr_dialog_reset();
Value scr_triggerglobals_reset();
Value scr_playercolor_reset();
Value scr_readsheet_init_triggertypes();
Value scr_client_plbin_check(const Value& client, const Value& player);
Value dialog_change_highlight_calc_color(const Value& red, const Value& green, const Value& blue);
Value scr_triggerrecp_deregister();
Value scr_triggerrecp_add_trigger_id(const Value& program, const Value& always);
Value scr_readsheet_handle_triggerfuncts(const Value& row);
Value scren_data_set(const Value& key);
Value scren_data_elm(const Args& args);
Value scren_data_trig(const Args& args);
Value screnc_data_set(const Value& key);
Value scranim_data_set(const Value& key);
Value scranim_data_elm(const Args& args);
Value scr_playercolor_set(const Value& team, const Value& player, const Value& row, const Value& palette);
Value scr_statcontroller_refresh();
Value trcnd_false(const Args& args);
Value trdr_def(const Args& args);
// The menus of the title screen.
Value scr_runmenu_main_setup();
Value scr_runmenu_add_menu_fadein();
Value scr_runmenu_main_startrun_multi();
Value scr_difficulty_change(const Value& difficulty);
// The quest lines.
Value scrdtqu_hearts(); Value scrdtqu_shopkeeper(); Value scrdtqu_birds(); Value scrdtqu_wolf();
Value scrdtqu_dragon(); Value scrdtqu_mouse(); Value scrdtqu_frog(); Value scrdtqu_other();
Value scrdtqu_battle(); Value scrdtqu_credits();
// The animation groups of the battle actors.
Value scrdtanim_player(); Value scrdtanim_charselect(); Value scrdtanim_npc(); Value scrdtanim_enemy_bird();
Value scrdtanim_enemy_wolf(); Value scrdtanim_enemy_dragon(); Value scrdtanim_enemy_mouse();
Value scrdtanim_enemy_frog(); Value scrdtanim_enemy_other();
// The row scripts of the other tables, run by the table driver.
Value scr_ally_internal_data();
Value scr_enemy_internal_data();
Value scr_npc_internal_data();
Value scr_encounter_internal_data();
Value scr_trinket_internal_data();
Value scr_hallway_internal_data();
// The status definitions of the stats and status effects.
Value scrdthbs_none(); Value scrdthbs_smite(); Value scrdthbs_haste(); Value scrdthbs_stoneskin();
Value scrdthbs_lucky(); Value scrdthbs_super(); Value scrdthbs_flutterstep(); Value scrdthbs_counter();
Value scrdthbs_strike(); Value scrdthbs_flow(); Value scrdthbs_player(); Value scrdthbs_sniper();
Value scrdthbs_spsword(); Value scrdthbs_curse(); Value scrdthbs_bleed(); Value scrdthbs_spark();
Value scrdthbs_decay(); Value scrdthbs_poison(); Value scrdthbs_burn(); Value scrdthbs_ghostflame();
Value scrdthbs_birds(); Value scrdthbs_frogs(); Value scrdthbs_mice(); Value scrdthbs_wolf();
Value scrdthbs_fieldlimit(); Value scrdthbs_order();
// The class moves, four a class.
Value scrdtmv_none_0(); Value scrdtmv_none_1(); Value scrdtmv_none_2(); Value scrdtmv_none_3();
Value scrdtmv_wizard_0(); Value scrdtmv_wizard_1(); Value scrdtmv_wizard_2(); Value scrdtmv_wizard_3();
Value scrdtmv_assassin_0(); Value scrdtmv_assassin_1(); Value scrdtmv_assassin_2(); Value scrdtmv_assassin_3();
Value scrdtmv_hblade_0(); Value scrdtmv_hblade_1(); Value scrdtmv_hblade_2(); Value scrdtmv_hblade_3();
Value scrdtmv_dancer_0(); Value scrdtmv_dancer_1(); Value scrdtmv_dancer_2(); Value scrdtmv_dancer_3();
Value scrdtmv_druid_0(); Value scrdtmv_druid_1(); Value scrdtmv_druid_2(); Value scrdtmv_druid_3();
Value scrdtmv_spsword_0(); Value scrdtmv_spsword_1(); Value scrdtmv_spsword_2(); Value scrdtmv_spsword_3();
Value scrdtmv_sniper_0(); Value scrdtmv_sniper_1(); Value scrdtmv_sniper_2(); Value scrdtmv_sniper_3();
Value scrdtmv_bruiser_0(); Value scrdtmv_bruiser_1(); Value scrdtmv_bruiser_2(); Value scrdtmv_bruiser_3();
Value scrdtmv_defender_0(); Value scrdtmv_defender_1(); Value scrdtmv_defender_2(); Value scrdtmv_defender_3();
Value scrdtmv_ancient_0(); Value scrdtmv_ancient_1(); Value scrdtmv_ancient_2(); Value scrdtmv_ancient_3();
// The item definitions, set by set.
Value scrdtit_raven_grimoire(); Value scrdtit_blackwing_staff(); Value scrdtit_curse_talon();
Value scrdtit_darkmagic_blade(); Value scrdtit_witchs_cloak(); Value scrdtit_crowfeather_hairpin();
Value scrdtit_redblack_ribbon(); Value scrdtit_opal_necklace(); Value scrdtit_sleeping_greatbow();
Value scrdtit_crescentmoon_dagger(); Value scrdtit_lullaby_harp(); Value scrdtit_nightstar_grimoire();
Value scrdtit_moon_pendant(); Value scrdtit_pajama_hat(); Value scrdtit_stuffed_zazeza();
Value scrdtit_nightingale_gown(); Value scrdtit_eternity_flute(); Value scrdtit_timewarp_wand();
Value scrdtit_chrome_shield(); Value scrdtit_clockwork_tome(); Value scrdtit_haste_boots();
Value scrdtit_timemage_cap(); Value scrdtit_starry_cloak(); Value scrdtit_gemini_necklace();
Value scrdtit_hawkfeather_fan(); Value scrdtit_windbite_dagger(); Value scrdtit_pidgeon_bow();
Value scrdtit_shinsoku_katana(); Value scrdtit_eaglewing_charm(); Value scrdtit_sparrow_feather();
Value scrdtit_winged_cap(); Value scrdtit_thiefs_coat(); Value scrdtit_vampiric_dagger();
Value scrdtit_bloody_bandage(); Value scrdtit_leech_staff(); Value scrdtit_bloodhound_greatsword();
Value scrdtit_reaper_cloak(); Value scrdtit_bloodflower_brooch(); Value scrdtit_wolf_hood();
Value scrdtit_blood_vial(); Value scrdtit_black_wakizashi(); Value scrdtit_throwing_dagger();
Value scrdtit_assassins_knife(); Value scrdtit_ninjutsu_scroll(); Value scrdtit_shadow_bracelet();
Value scrdtit_ninja_robe(); Value scrdtit_kunoichi_hood(); Value scrdtit_shinobi_tabi();
Value scrdtit_dragonhead_spear(); Value scrdtit_granite_greatsword(); Value scrdtit_greysteel_shield();
Value scrdtit_stonebreaker_staff(); Value scrdtit_tough_gauntlet(); Value scrdtit_rockdragon_mail();
Value scrdtit_obsidian_hairpin(); Value scrdtit_iron_grieves(); Value scrdtit_volcano_spear();
Value scrdtit_reddragon_blade(); Value scrdtit_flame_bow(); Value scrdtit_meteor_staff();
Value scrdtit_phoenix_charm(); Value scrdtit_firescale_corset(); Value scrdtit_demon_horns();
Value scrdtit_flamewalker_boots(); Value scrdtit_diamond_shield(); Value scrdtit_peridot_rapier();
Value scrdtit_garnet_staff(); Value scrdtit_sapphire_violin(); Value scrdtit_emerald_chestplate();
Value scrdtit_amethyst_bracelet(); Value scrdtit_topaz_charm(); Value scrdtit_ruby_circlet();
Value scrdtit_brightstorm_spear(); Value scrdtit_bolt_staff(); Value scrdtit_lightning_bow();
Value scrdtit_darkstorm_knife(); Value scrdtit_darkcloud_necklace(); Value scrdtit_crown_of_storms();
Value scrdtit_thunderclap_gloves(); Value scrdtit_storm_petticoat(); Value scrdtit_holy_greatsword();
Value scrdtit_sacred_bow(); Value scrdtit_purification_rod(); Value scrdtit_ornamental_bell();
Value scrdtit_shrinemaidens_kosode(); Value scrdtit_redwhite_ribbon(); Value scrdtit_divine_mirror();
Value scrdtit_golden_chime(); Value scrdtit_book_of_cheats(); Value scrdtit_golden_katana();
Value scrdtit_glittering_trumpet(); Value scrdtit_royal_staff(); Value scrdtit_ballroom_gown();
Value scrdtit_silver_coin(); Value scrdtit_queens_crown(); Value scrdtit_mimick_rabbitfoot();
Value scrdtit_butterfly_ocarina(); Value scrdtit_fairy_spear(); Value scrdtit_moss_shield();
Value scrdtit_floral_bow(); Value scrdtit_blue_rose(); Value scrdtit_sunflower_crown();
Value scrdtit_midsummer_dress(); Value scrdtit_grasswoven_bracelet(); Value scrdtit_snakefang_dagger();
Value scrdtit_ivy_staff(); Value scrdtit_deathcap_tome(); Value scrdtit_spiderbite_bow();
Value scrdtit_compound_gloves(); Value scrdtit_poisonfrog_charm(); Value scrdtit_venom_hood();
Value scrdtit_chemists_coat(); Value scrdtit_seashell_shield(); Value scrdtit_necronomicon();
Value scrdtit_tidal_greatsword(); Value scrdtit_occult_dagger(); Value scrdtit_mermaid_scale();
Value scrdtit_hydrous_blob(); Value scrdtit_abyss_artifact(); Value scrdtit_lost_pendant();
Value scrdtit_sawtooth_cleaver(); Value scrdtit_ravens_dagger(); Value scrdtit_killing_note();
Value scrdtit_blacksteel_buckler(); Value scrdtit_nightguard_gloves(); Value scrdtit_snipers_eyeglasses();
Value scrdtit_darkmage_charm(); Value scrdtit_firststrike_bracelet(); Value scrdtit_obsidian_rod();
Value scrdtit_darkglass_spear(); Value scrdtit_timespace_dagger(); Value scrdtit_quartz_shield();
Value scrdtit_pocketwatch(); Value scrdtit_nova_crown(); Value scrdtit_blackhole_charm();
Value scrdtit_twinstar_earrings(); Value scrdtit_kyou_no_omikuji(); Value scrdtit_youkai_bracelet();
Value scrdtit_oni_staff(); Value scrdtit_kappa_shield(); Value scrdtit_usagi_kamen(); Value scrdtit_red_tanzaku();
Value scrdtit_vega_spear(); Value scrdtit_altair_dagger(); Value scrdtit_ghost_spear();
Value scrdtit_phantom_dagger(); Value scrdtit_cursed_candlestaff(); Value scrdtit_haunted_gloves();
Value scrdtit_old_bonnet(); Value scrdtit_maid_outfit(); Value scrdtit_calling_bell(); Value scrdtit_smoke_shield();
Value scrdtit_grandmaster_spear(); Value scrdtit_teacher_knife(); Value scrdtit_tactician_rod();
Value scrdtit_spiked_shield(); Value scrdtit_battlemaiden_armor(); Value scrdtit_gladiator_helmet();
Value scrdtit_lancer_gauntlets(); Value scrdtit_lion_charm(); Value scrdtit_bluebolt_staff();
Value scrdtit_lapis_sword(); Value scrdtit_shockwave_tome(); Value scrdtit_battery_shield();
Value scrdtit_raiju_crown(); Value scrdtit_staticshock_earrings(); Value scrdtit_stormdance_gown();
Value scrdtit_blackbolt_ribbon(); Value scrdtit_crane_katana(); Value scrdtit_falconfeather_dagger();
Value scrdtit_tornado_staff(); Value scrdtit_cloud_guard(); Value scrdtit_hermes_bow(); Value scrdtit_talon_charm();
Value scrdtit_tiny_wings(); Value scrdtit_feathered_overcoat(); Value scrdtit_sandpriestess_spear();
Value scrdtit_flamedancer_dagger(); Value scrdtit_whiteflame_staff(); Value scrdtit_sacred_shield();
Value scrdtit_marble_clasp(); Value scrdtit_sun_pendant(); Value scrdtit_tiny_hourglass();
Value scrdtit_desert_earrings(); Value scrdtit_giant_stone_club(); Value scrdtit_ruins_sword();
Value scrdtit_mountain_staff(); Value scrdtit_boulder_shield(); Value scrdtit_golems_claymore();
Value scrdtit_stoneplate_armor(); Value scrdtit_sacredstone_charm(); Value scrdtit_clay_zazeza();
Value scrdtit_waterfall_polearm(); Value scrdtit_vorpal_dao(); Value scrdtit_jade_staff();
Value scrdtit_reflection_shield(); Value scrdtit_butterfly_hairpin(); Value scrdtit_watermage_pendant();
Value scrdtit_raindrop_earrings(); Value scrdtit_aquamarine_bracelet();
// Pickups, potions and move upgrades.
Value scrdtpk_pickup(); Value scrdtpk_potion(); Value scrdtpk_upgrade();
}  // namespace kts
