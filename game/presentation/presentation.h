#pragma once
// Drawing helpers, camera, sprite sets, sound and music: the scripts of this subsystem
// and its variables.
#include "game/core/core.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/presentation/vars.def"
#include "game/kts/vars_end.h"

// --- sound playback (playback.cpp) ---------------------------------------------------------------
Value scr_sound_get_default_volume(const Value& sound = undefined);
Value scr_play_sound(const Value& sound, const Value& range);
Value scr_play_sound2(const Value& sound, const Value& lowest, const Value& highest);
Value scr_play_sound_pitch(const Value& sound, const Value& pitch);
Value scr_play_sound_cutscene(const Value& sound);
Value scr_play_sound_loop(const Value& sound);
Value scr_play_sound_pos(const Value& sound, const Value& x, const Value& range);
Value scr_play_sound_pos2(const Value& sound, const Value& x, const Value& lowest, const Value& highest);
Value scr_play_sound_pos_gui(const Value& sound, const Value& x, const Value& range);

// --- the music player, run on the music controller (music.cpp) ---------------------------------
Value scr_music_get_default_volume();
Value scr_music_play(Value id, Value action = undefined);
Value scr_music_transfer(const Value& wanted);
Value scr_music_transfer_logic();
Value scr_music_fadeout(Value ms);
Value scr_music_apply_volume(Value factor = undefined);
Value scr_music_play_boss_track();
Value scr_stage_play_music(const Value& stage);
// --- the battle-field camera, shake and free camera (camera.cpp) ---------------------------------
Value scr_viewcontroller_init_viewsizes();
Value scr_view_change_zoom(Value zoom, Value speed = undefined);
Value scr_viewcontroller_update_bf();
Value scr_view_set_zoom();
Value scr_view_position();
Value scr_view_update_position(const Value& factor);
Value scr_view_check_onscreen(const Value& x, const Value& y);
Value scr_view_port_reset_battle();
Value scr_view_camera_shake(Value intensity, Value duration);
Value scr_view_camera_shake2(const Value& intensity, const Value& duration, const Value& pause);
Value scr_view_set_camera_shake_amount();
Value scr_view_toggle_type(const Value& state);
Value scr_view_update_visibility(const Value& state = undefined);
Value scr_view_update_position_freecamera();

// --- sprite sets, run on the sprite manager, and the immediate loads (spritesets.cpp) -----------
// lsm_load_anim_key is declared with the image registry (game/core/core.h).
Value lsm_add_entry(Value key, Value path, Value frames, Value xorig, Value yorig, Value reload = undefined);
Value lsm_add_entry_by_anim_key(const Value& animKey);
Value lsm_delete_other_sprites();
Value lsm_load_charselect(const Value& classIndex);
Value lsm_sprites_startup();
Value lsm_sprites_charselect();
Value lsm_sprites_players();
Value lsm_sprites_quest();
Value lsm_sprites_questbattle();
Value lsm_sprites_stage(const Value& stage);
Value lsm_sprites_credits(const Value& stageKey);
Value lsm_sprites_outskirts();
Value lsm_sprites_nest();
Value lsm_sprites_arsenal();
Value lsm_sprites_lighthouse();
Value lsm_sprites_streets();
Value lsm_sprites_lakeside();
Value lsm_sprites_keep();
Value lsm_sprites_pinnacle();

// --- scripts of later subsystems these call (stubs.cpp) ---------------------------------------------
// The run map's: the stage title's file name of a stage in the current language.
Value scr_stage_get_intro_file(const Value& stage);
}  // namespace kts
