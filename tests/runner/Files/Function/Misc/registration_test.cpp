// The whole registration order of the built-in function table: the group labels, the
// groups that exist in their fixed order with their sizes, and the miscellaneous and
// time-source groups entry by entry. Compiled code resolves names to these positions
// when the game loads, so each group that lands adds its slot here.
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Camera.h"
#include "Files/Run/GameFile.h"
#include "RunnerMain.h"
#include "fixtures/RunnerTest.h"
#include "gtest/gtest.h"

namespace {

// The miscellaneous group in its order (the three external-function names are left
// out under -steam, the GIF and collector names outside the newer runtime).
const std::vector<std::string> kMisc = {
    "event_inherited", "event_perform", "event_perform_async", "event_user", "event_perform_object",
    "external_define", "external_call", "external_free",
    "window_handle", "window_device",
    "show_debug_message", "show_debug_message_ext", "show_debug_overlay", "debug_event", "debug_get_callstack",
    "gif_add_surface", "gif_save", "gif_save_buffer", "gif_open",
    "alarm_set", "alarm_get",
    "variable_global_exists", "variable_global_get", "variable_global_set", "variable_instance_exists",
    "variable_instance_get", "variable_instance_set", "variable_instance_get_names", "variable_instance_names_count",
    "variable_struct_exists", "variable_struct_get", "variable_struct_set", "variable_struct_set_pre",
    "variable_struct_set_post", "variable_struct_get_names", "variable_struct_names_count", "variable_struct_remove",
    "variable_clone", "variable_get_hash", "struct_exists", "struct_get", "struct_get_from_hash", "struct_set",
    "struct_set_from_hash", "struct_get_names", "struct_names_count", "struct_remove", "struct_foreach",
    "static_get", "static_set",
    "gc_collect", "gc_enable", "gc_is_enabled", "gc_get_stats", "gc_target_frame_time", "gc_get_target_frame_time",
    "clipboard_has_text", "clipboard_set_text", "clipboard_get_text",
    "date_current_datetime", "date_create_datetime", "date_valid_datetime", "date_inc_year", "date_inc_month",
    "date_inc_week", "date_inc_day", "date_inc_hour", "date_inc_minute", "date_inc_second", "date_get_year",
    "date_get_month", "date_get_week", "date_get_day", "date_get_hour", "date_get_minute", "date_get_second",
    "date_get_weekday", "date_get_day_of_year", "date_get_hour_of_year", "date_get_minute_of_year",
    "date_get_second_of_year", "date_year_span", "date_month_span", "date_week_span", "date_day_span",
    "date_hour_span", "date_minute_span", "date_second_span", "date_compare_datetime", "date_compare_date",
    "date_compare_time", "date_date_of", "date_time_of", "date_datetime_string", "date_date_string",
    "date_time_string", "date_days_in_month", "date_days_in_year", "date_leap_year", "date_is_today",
    "date_set_timezone", "date_get_timezone",
    "game_set_speed", "game_get_speed",
    "extension_exists", "extension_get_version", "extension_get_options", "extension_get_option_count",
    "extension_get_option_names", "extension_get_option_value"};

const std::vector<std::string> kTime = {
    "time_source_create", "time_source_destroy", "time_source_start", "time_source_stop", "time_source_pause",
    "time_source_resume", "time_source_reset", "time_source_reconfigure", "time_source_get_period",
    "time_source_get_reps_completed", "time_source_get_reps_remaining", "time_source_get_units",
    "time_source_get_time_remaining", "time_source_get_state", "time_source_get_parent", "time_source_get_children",
    "time_source_exists", "time_seconds_to_bpm", "time_bpm_to_seconds", "call_later", "call_cancel"};

// The camera and view built-ins, registered before every labelled group.
const std::vector<std::string> kCameras = {
    "camera_create", "camera_create_view", "camera_destroy", "camera_apply", "camera_copy_transforms",
    "camera_get_active", "camera_get_default", "camera_set_default", "camera_set_view_mat", "camera_set_proj_mat",
    "camera_set_update_script", "camera_set_begin_script", "camera_set_end_script", "camera_set_view_pos",
    "camera_set_view_size", "camera_set_view_speed", "camera_set_view_border", "camera_set_view_angle",
    "camera_set_view_target", "camera_get_view_mat", "camera_get_proj_mat", "camera_get_update_script",
    "camera_get_begin_script", "camera_get_end_script", "camera_get_view_x", "camera_get_view_y",
    "camera_get_view_width", "camera_get_view_height", "camera_get_view_speed_x", "camera_get_view_speed_y",
    "camera_get_view_border_x", "camera_get_view_border_y", "camera_get_view_angle", "camera_get_view_target",
    "view_get_camera", "view_get_visible", "view_get_xport", "view_get_yport", "view_get_wport", "view_get_hport",
    "view_get_surface_id", "view_set_camera", "view_set_visible", "view_set_xport", "view_set_yport",
    "view_set_wport", "view_set_hport", "view_set_surface_id"};

// The "3D.." group: matrices, the draw flushes, the matrix stack, the gpu_* state
// built-ins and the lights.
const std::vector<std::string> k3D = {
    "matrix_get", "matrix_set", "matrix_build_identity", "matrix_build", "matrix_build_lookat",
    "matrix_build_projection_ortho", "matrix_build_projection_perspective",
    "matrix_build_projection_perspective_fov", "matrix_multiply", "matrix_transform_vertex",
    "draw_texture_flush", "draw_flush", "matrix_stack_push", "matrix_stack_pop", "matrix_stack_set", "matrix_stack_clear", "matrix_stack_top",
    "matrix_stack_is_empty",
    "gpu_set_blendenable",
    "gpu_set_ztestenable",
    "gpu_set_zfunc",
    "gpu_set_zwriteenable",
    "gpu_set_fog",
    "gpu_set_cullmode",
    "gpu_set_blendmode",
    "gpu_set_blendmode_ext",
    "gpu_set_blendmode_ext_sepalpha",
    "gpu_set_colorwriteenable",
    "gpu_set_colourwriteenable",
    "gpu_set_alphatestenable",
    "gpu_set_alphatestref",
    "gpu_set_texfilter",
    "gpu_set_texfilter_ext",
    "gpu_set_texrepeat",
    "gpu_set_texrepeat_ext",
    "gpu_set_tex_filter",
    "gpu_set_tex_filter_ext",
    "gpu_set_tex_repeat",
    "gpu_set_tex_repeat_ext",
    "gpu_set_tex_mip_filter",
    "gpu_set_tex_mip_filter_ext",
    "gpu_set_tex_mip_bias",
    "gpu_set_tex_mip_bias_ext",
    "gpu_set_tex_min_mip",
    "gpu_set_tex_min_mip_ext",
    "gpu_set_tex_max_mip",
    "gpu_set_tex_max_mip_ext",
    "gpu_set_tex_max_aniso",
    "gpu_set_tex_max_aniso_ext",
    "gpu_set_tex_mip_enable",
    "gpu_set_tex_mip_enable_ext",
    "gpu_get_blendenable",
    "gpu_get_ztestenable",
    "gpu_get_zfunc",
    "gpu_get_zwriteenable",
    "gpu_get_fog",
    "gpu_get_cullmode",
    "gpu_get_blendmode",
    "gpu_get_blendmode_ext",
    "gpu_get_blendmode_ext_sepalpha",
    "gpu_get_blendmode_src",
    "gpu_get_blendmode_dest",
    "gpu_get_blendmode_srcalpha",
    "gpu_get_blendmode_destalpha",
    "gpu_get_colorwriteenable",
    "gpu_get_colourwriteenable",
    "gpu_get_alphatestenable",
    "gpu_get_alphatestref",
    "gpu_get_texfilter",
    "gpu_get_texfilter_ext",
    "gpu_get_texrepeat",
    "gpu_get_texrepeat_ext",
    "gpu_get_tex_filter",
    "gpu_get_tex_filter_ext",
    "gpu_get_tex_repeat",
    "gpu_get_tex_repeat_ext",
    "gpu_get_tex_mip_filter",
    "gpu_get_tex_mip_filter_ext",
    "gpu_get_tex_mip_bias",
    "gpu_get_tex_mip_bias_ext",
    "gpu_get_tex_min_mip",
    "gpu_get_tex_min_mip_ext",
    "gpu_get_tex_max_mip",
    "gpu_get_tex_max_mip_ext",
    "gpu_get_tex_max_aniso",
    "gpu_get_tex_max_aniso_ext",
    "gpu_get_tex_mip_enable",
    "gpu_get_tex_mip_enable_ext",
    "gpu_push_state",
    "gpu_pop_state",
    "gpu_get_state",
    "gpu_set_state",
    "draw_light_define_ambient", "draw_light_define_direction", "draw_light_define_point", "draw_light_enable",
    "draw_set_lighting", "draw_light_get_ambient", "draw_light_get", "draw_get_lighting"};

// The graphics group in its order; the two tileset built-ins close the group.
const std::vector<std::string> kGraphics = {
    "display_get_width", "display_get_height", "display_get_frequency", "display_get_orientation", "display_reset",
    "display_mouse_get_x", "display_mouse_get_y", "display_mouse_set", "draw_enable_drawevent",
    "display_set_windows_alternate_sync", "display_set_ui_visibility", "display_set_timing_method",
    "display_get_timing_method", "display_set_sleep_margin", "display_get_sleep_margin", "window_set_visible",
    "window_get_visible", "window_set_fullscreen", "window_get_fullscreen", "window_set_showicons",
    "window_get_showicons", "window_set_stayontop", "window_get_stayontop", "window_set_sizeable",
    "window_get_sizeable", "window_set_showborder", "window_get_showborder", "window_set_caption",
    "window_get_caption", "window_set_cursor", "window_get_cursor", "window_set_color", "window_set_colour",
    "window_get_color", "window_get_colour", "window_set_min_width", "window_set_max_width",
    "window_set_min_height", "window_set_max_height", "window_set_position", "window_set_size",
    "window_set_rectangle", "window_center", "window_default", "window_get_x", "window_get_y", "window_get_width",
    "window_get_height", "window_get_visible_rects", "window_mouse_get_x", "window_mouse_get_y", "window_mouse_set",
    "window_view_mouse_get_x", "window_view_mouse_get_y", "window_view_mouse_set", "window_views_mouse_get_x",
    "window_views_mouse_get_y", "window_views_mouse_set", "screen_save", "screen_save_part", "draw_getpixel",
    "draw_getpixel_ext", "draw_set_color", "draw_set_colour", "draw_set_alpha", "draw_get_color", "draw_get_colour",
    "draw_get_alpha", "make_color_rgb", "make_colour_rgb", "make_color_hsv", "make_colour_hsv", "color_get_red",
    "colour_get_red", "color_get_green", "colour_get_green", "color_get_blue", "colour_get_blue", "color_get_hue",
    "colour_get_hue", "color_get_saturation", "colour_get_saturation", "color_get_value", "colour_get_value",
    "merge_color", "merge_colour", "draw_clear", "draw_clear_alpha", "draw_point", "draw_line", "draw_line_width",
    "draw_rectangle", "draw_roundrect", "draw_roundrect_ext", "draw_triangle", "draw_circle", "draw_ellipse",
    "draw_arrow", "draw_button", "draw_healthbar", "draw_path", "draw_point_color", "draw_point_colour",
    "draw_line_color", "draw_line_colour", "draw_line_width_color", "draw_line_width_colour",
    "draw_rectangle_color", "draw_rectangle_colour", "draw_roundrect_color", "draw_roundrect_colour",
    "draw_roundrect_color_ext", "draw_roundrect_colour_ext", "draw_triangle_color", "draw_triangle_colour",
    "draw_circle_color", "draw_circle_colour", "draw_ellipse_color", "draw_ellipse_colour",
    "draw_get_circle_precision", "draw_set_circle_precision", "draw_primitive_begin",
    "draw_primitive_begin_texture", "draw_primitive_end", "draw_vertex", "draw_vertex_color", "draw_vertex_colour",
    "draw_vertex_texture", "draw_vertex_texture_color", "draw_vertex_texture_colour", "sprite_get_uvs",
    "font_get_uvs", "font_get_info", "font_cache_glyph", "sprite_get_texture", "sprite_get_info",
    "font_get_texture", "font_enable_sdf", "font_get_sdf_enabled", "font_sdf_spread", "font_get_sdf_spread",
    "texture_get_width", "texture_get_height", "texture_preload", "texture_set_priority", "texture_global_scale",
    "texture_get_uvs", "draw_get_font", "draw_set_font", "draw_get_halign", "draw_set_halign", "draw_get_valign",
    "draw_set_valign", "string_width", "string_height", "string_width_ext", "string_height_ext", "draw_text",
    "draw_text_ext", "draw_text_transformed", "draw_text_ext_transformed", "draw_text_color", "draw_text_colour",
    "draw_text_transformed_color", "draw_text_transformed_colour", "draw_text_ext_color", "draw_text_ext_colour",
    "draw_text_ext_transformed_color", "draw_text_ext_transformed_colour", "draw_self", "draw_sprite",
    "draw_sprite_ext", "draw_sprite_pos", "draw_sprite_stretched", "draw_sprite_stretched_ext", "draw_sprite_part",
    "draw_sprite_part_ext", "draw_sprite_general", "draw_sprite_tiled", "draw_sprite_tiled_ext",
    "shader_enable_corner_id", "surface_create", "surface_create_ext", "surface_format_is_supported",
    "surface_get_format", "surface_resize", "surface_free", "surface_exists", "surface_get_width",
    "surface_get_height", "surface_get_texture", "surface_get_target", "surface_set_target",
    "surface_get_target_ext", "surface_set_target_ext", "surface_reset_target", "surface_depth_disable",
    "surface_get_depth_disable", "draw_surface", "draw_surface_ext", "draw_surface_stretched",
    "draw_surface_stretched_ext", "draw_surface_part", "draw_surface_part_ext", "draw_surface_general",
    "draw_surface_tiled", "draw_surface_tiled_ext", "surface_save", "surface_save_part", "surface_getpixel",
    "surface_getpixel_ext", "surface_copy", "surface_copy_part", "skeleton_animation_set", "skeleton_animation_get",
    "skeleton_animation_mix", "skeleton_animation_set_ext", "skeleton_animation_get_ext",
    "skeleton_animation_get_duration", "skeleton_animation_get_frames", "skeleton_animation_clear",
    "skeleton_skin_set", "skeleton_skin_get", "skeleton_skin_create", "skeleton_attachment_set",
    "skeleton_attachment_get", "skeleton_attachment_create", "skeleton_attachment_create_colour",
    "skeleton_attachment_create_color", "skeleton_attachment_replace", "skeleton_attachment_replace_colour",
    "skeleton_attachment_replace_color", "skeleton_attachment_destroy", "skeleton_attachment_exists",
    "skeleton_collision_draw_set", "skeleton_bone_data_get", "skeleton_bone_data_set", "skeleton_bone_state_get",
    "skeleton_bone_state_set", "draw_skeleton", "draw_skeleton_time", "draw_skeleton_instance",
    "draw_skeleton_collision", "draw_enable_skeleton_blendmodes", "draw_get_enable_skeleton_blendmodes",
    "skeleton_animation_list", "skeleton_skin_list", "skeleton_bone_list", "skeleton_slot_list",
    "skeleton_slot_data", "skeleton_slot_data_instance", "skeleton_slot_colour_set", "skeleton_slot_color_set",
    "skeleton_slot_colour_get", "skeleton_slot_color_get", "skeleton_slot_alpha_get",
    "skeleton_animation_get_frame", "skeleton_animation_set_frame", "skeleton_animation_is_looping",
    "skeleton_animation_is_finished", "skeleton_animation_get_position", "skeleton_animation_set_position",
    "skeleton_animation_get_event_frames", "skeleton_get_minmax", "skeleton_get_num_bounds", "skeleton_get_bounds",
    "skeleton_find_slot", "draw_enable_swf_aa", "draw_set_swf_aa_level", "draw_get_swf_aa_level", "tileset_get_uvs",
    "tileset_get_texture"};

// The blocks of the resource group that their owners register.
const std::vector<std::string> kSpriteQueries = {
    "sprite_exists",        "sprite_get_name",       "sprite_get_number",   "sprite_get_width",
    "sprite_get_height",    "sprite_get_xoffset",    "sprite_get_yoffset",  "sprite_get_bbox_mode",
    "sprite_get_bbox_left", "sprite_get_bbox_right", "sprite_get_bbox_top", "sprite_get_bbox_bottom"};
const std::vector<std::string> kTextures = {
    "texture_is_ready",         "texture_prefetch",        "texture_flush",         "texturegroup_get_textures",
    "texturegroup_get_sprites", "texturegroup_get_fonts",  "texturegroup_get_tilesets", "texturegroup_load",
    "texturegroup_unload",      "texturegroup_get_status", "texturegroup_set_mode", "texture_debug_messages"};
const std::vector<std::string> kFonts = {
    "font_exists",         "font_get_name",          "font_get_fontname", "font_get_size",
    "font_get_bold",       "font_get_italic",        "font_get_first",    "font_get_last",
    "font_add_enable_aa",  "font_add_get_enable_aa", "font_add",          "font_add_sprite",
    "font_add_sprite_ext", "font_replace_sprite",    "font_replace_sprite_ext", "font_delete"};

// The resource group lists 211 names, every one of them landed.
bool NotLandedYet(const std::string&) { return false; }
const int kResourceNow = 211;

// A group that exists: its label, the name of its first entry and its size.
struct Group {
  const char* label;
  const char* first;
  int size;
};

class RegistrationTest : public kwtest::RunnerTest {
 protected:
  static std::vector<std::string>& Labels() {
    static std::vector<std::string> labels;
    return labels;
  }
  void Register(bool steam, bool modern) {
    Function_FreeTable();
    g_GameFile.steam = steam;
    g_GameFile.modernRuntime = modern;
    // As the runner's service start-up does before the labelled groups.
    Camera_RegisterFunctions();
    Labels().clear();
    Console_SetLogCallback([](const char* text) { Labels().push_back(text); });
    InitKTSFunctions();
    Console_SetLogCallback(nullptr);
  }
  static std::vector<std::string> Names(int from, int count) {
    std::vector<std::string> names;
    for (int i = from; i < from + count && i < g_Functions.count; ++i) names.push_back(g_Functions.entries[i].name);
    return names;
  }
  static std::vector<std::string> Without(const std::vector<std::string>& all, const std::vector<std::string>& gone) {
    std::vector<std::string> kept;
    for (const std::string& n : all) {
      bool drop = false;
      for (const std::string& g : gone) drop = drop || n == g;
      if (!drop) kept.push_back(n);
    }
    return kept;
  }
};

TEST_F(RegistrationTest, GroupsFollowTheirLabelsInTheFixedOrder) {
  Register(false, true);
  const std::vector<std::string> labels = {
      "HighScore..\n", "Game..\n",     "Math..\n",    "Graphic..\n", "Action..\n",   "File..\n",
      "Resource..\n",  "Interaction..\n", "3D..\n",   "Particle..\n", "Misc..\n",    "Time..\n",
      "DS..\n",        "Sound..\n",    "Physics..\n", "Gamepad..\n",
      "Attempting to set gamepadcount to 12\n",  "Buffers..\n",  "Networking..\n",
      "Shaders..\n",   "Vantreo..\n",  "Multiplayer..\n", "Fini\n"};
  EXPECT_EQ(Labels(), labels);

  // The groups that exist today, in table order; each later group takes its slot. The
  // engine-maker group holds the 99 operating-system and input-playback built-ins
  // built so far (other platforms' names take their places later), the 27
  // language built-ins, the 54 Windows 8 and UWP stubs, then the 35 layer built-ins
  // followed by the 118 tile, tilemap, element and instance-layer built-ins, the 27
  // sequence-element built-ins and the two tile-set queries.
  const Group groups[] = {{"(cameras)", "camera_create", 48},     {"Game..", "move_random", 101},
                          {"Math..", "is_bool", 177},              {"Graphic..", "display_get_width", 272},
                          {"File..", "file_bin_open", 68},
                          {"Resource..", "sprite_exists", kResourceNow},
                          {"Interaction..", "show_message", 42},  {"3D..", "matrix_get", 100},
                          {"Particle..", "part_type_create", 62},
                          {"Misc..", "event_inherited", 110},
                          {"Time..", "time_source_create", 21},   {"DS..", "ds_set_precision", 137},
                          {"Sound..", "MCI_command", 116},        {"Gamepad..", "gamepad_is_supported", 29},
                          {"Buffers..", "buffer_create", 41 + 23},
                          {"Networking..", "network_create_socket", 17},
                          {"Shaders..", "shader_set", 15 + 3 + 11},
                          {"Vantreo..", "Vantreo_AddVirtualKey", 99},
                          {"(language)", "@@NewKTSObject@@", 27 + 54 + 35 + 118 + 27 + 2}};
  int at = 0;
  for (const Group& g : groups) {
    ASSERT_LT(at, g_Functions.count) << g.label;
    EXPECT_STREQ(g_Functions.entries[at].name, g.first) << g.label << " starts at " << at;
    at += g.size;
  }
  EXPECT_EQ(g_Functions.count, at) << "no entry outside the known groups";
  EXPECT_STREQ(g_Functions.entries[at - 35 - 118 - 27 - 2].name, "layer_get_id");
  EXPECT_STREQ(g_Functions.entries[at - 118 - 27 - 2].name, "tile_set_empty");
}

TEST_F(RegistrationTest, CamerasComeFirstAndTheMatricesTakeThe3DSlot) {
  Register(false, true);
  EXPECT_EQ(Names(0, 48), kCameras);
  // Ahead of every maths built-in.
  EXPECT_LT(Function_FindBuiltin("camera_create"), Function_FindBuiltin("is_bool"));
  const int at = Function_FindBuiltin("matrix_get");
  EXPECT_EQ(at, 48 + 101 + 177 + 272 + 68 + kResourceNow + 42);
  EXPECT_EQ(Names(at, 100), k3D);
  // The stored counts are what method values made from the built-ins report.
  const std::pair<const char*, int> counts[] = {{"camera_create_view", 4}, {"camera_set_view_pos", 3},
                                                {"view_set_hport", 2},     {"matrix_build", 9},
                                                {"matrix_stack_push", 0},  {"draw_light_define_point", 6},
                                                {"gpu_set_fog", -1},       {"gpu_get_tex_max_aniso", 1},
                                                {"gpu_get_tex_max_aniso_ext", 2}, {"draw_flush", 0}};
  for (const auto& [name, argc] : counts) EXPECT_EQ(g_Functions.entries[Function_FindBuiltin(name)].argc, argc) << name;
}

TEST_F(RegistrationTest, TheGraphicsGroupInItsOrder) {
  Register(false, true);
  const int at = Function_FindBuiltin("display_get_width");
  ASSERT_EQ(at, 48 + 101 + 177);
  EXPECT_EQ(Names(at, 272), kGraphics);
  // Colour and color name one routine; the counts are the table's.
  EXPECT_EQ(g_Functions.entries[Function_FindBuiltin("color_get_red")].fn,
            g_Functions.entries[Function_FindBuiltin("colour_get_red")].fn);
  EXPECT_NE(Function_FindBuiltin("color_get_red"), Function_FindBuiltin("colour_get_red"));
  const std::pair<const char*, int> counts[] = {{"surface_create", -1}, {"draw_sprite_general", 16},
                                                {"draw_healthbar", 11}, {"draw_roundrect_colour_ext", 7}};
  for (const auto& [name, argc] : counts) EXPECT_EQ(g_Functions.entries[Function_FindBuiltin(name)].argc, argc) << name;
}

TEST_F(RegistrationTest, TheMiscellaneousGroupInItsOrder) {
  Register(false, true);
  const int misc = Function_FindBuiltin("event_inherited");
  ASSERT_EQ(misc, 48 + 101 + 177 + 272 + 68 + kResourceNow + 42 + 100 + 62);
  EXPECT_EQ(Names(misc, 110), kMisc);
  EXPECT_EQ(Names(misc + 110, 21), kTime);
  // One implementation behind the variable_instance_, variable_struct_ and struct_ names.
  const std::pair<const char*, const char*> shared[] = {{"variable_struct_exists", "variable_instance_exists"},
                                                        {"struct_exists", "variable_instance_exists"},
                                                        {"struct_get", "variable_instance_get"},
                                                        {"struct_set", "variable_struct_set"},
                                                        {"struct_get_names", "variable_instance_get_names"},
                                                        {"struct_names_count", "variable_struct_names_count"},
                                                        {"struct_remove", "variable_struct_remove"},
                                                        {"time_bpm_to_seconds", "time_seconds_to_bpm"}};
  for (const auto& [a, b] : shared) {
    EXPECT_EQ(g_Functions.entries[Function_FindBuiltin(a)].fn, g_Functions.entries[Function_FindBuiltin(b)].fn) << a;
  }
  const std::pair<const char*, int> counts[] = {{"event_perform_object", 3}, {"external_define", -1},
                                                {"show_debug_message", -1},  {"gif_open", -1},
                                                {"variable_clone", -1},      {"gc_get_target_frame_time", 1},
                                                {"date_create_datetime", 6}, {"game_get_speed", 2},
                                                {"time_source_create", -1},  {"call_later", -1},
                                                {"call_cancel", 1},          {"window_handle", 0}};
  for (const auto& [name, argc] : counts) EXPECT_EQ(g_Functions.entries[Function_FindBuiltin(name)].argc, argc) << name;
}

TEST_F(RegistrationTest, SteamAndTheOlderRuntimeLeaveTheirSectionsOut) {
  Register(true, true);
  EXPECT_EQ(Names(Function_FindBuiltin("event_inherited"), 107),
            Without(kMisc, {"external_define", "external_call", "external_free"}));
  int index = 0;
  EXPECT_FALSE(Function_ResolveName("external_call", &index));
  EXPECT_STREQ(g_Functions.entries[Function_FindBuiltin("event_inherited") + 107].name, "time_source_create");

  // Without layers the three layer particle built-ins stay out of the particle group.
  Register(false, false);
  EXPECT_EQ(Function_FindBuiltin("event_inherited") - Function_FindBuiltin("part_type_create"), 59);
  EXPECT_EQ(Function_FindBuiltin("part_system_layer"), -1);
  EXPECT_EQ(Names(Function_FindBuiltin("event_inherited"), 100),
            Without(kMisc, {"gif_add_surface", "gif_save", "gif_save_buffer", "gif_open", "gc_collect", "gc_enable",
                            "gc_is_enabled", "gc_get_stats", "gc_target_frame_time", "gc_get_target_frame_time"}));
}

TEST_F(RegistrationTest, TheResourceGroupInItsOrder) {
  EXPECT_EQ(Resource_ListedCount(true), 211);
  // The five newer-runtime blocks: 3 sprite speed, 12 texture, 2 viewport, 2 camera
  // and 47 sequence, curve and effect names.
  EXPECT_EQ(Resource_ListedCount(false), 211 - 66);
  for (bool modern : {true, false}) {
    Register(false, modern);
    // The blocks their owners register, in their places.
    std::map<std::string, std::vector<std::string>> blocks = {{"(sprite queries)", kSpriteQueries},
                                                              {"(textures)", kTextures},
                                                              {"(fonts)", kFonts}};
    std::vector<std::string> expected;
    for (int i = 0; i < Resource_ListedCount(modern); ++i) {
      const std::string name = Resource_ListedName(i, modern);
      if (blocks.count(name)) {
        std::vector<std::string>& block = blocks[name];
        if (!block.empty()) expected.push_back(block.front());
        if (!block.empty()) block.erase(block.begin());
      } else if (!NotLandedYet(name)) {
        expected.push_back(name);
      }
    }
    const int at = Function_FindBuiltin("sprite_exists");
    ASSERT_GE(at, 0);
    EXPECT_EQ(Names(at, int(expected.size())), expected) << modern;
    EXPECT_STREQ(g_Functions.entries[at - 1].name, "load_csv");
    for (const char* name : {"sprite_set_speed", "room_get_camera", "room_set_viewport", "animcurve_get"}) {
      EXPECT_EQ(Function_FindBuiltin(name) >= 0, modern) << name;
    }
  }
  EXPECT_EQ(g_Functions.entries[Function_FindBuiltin("room_set_background_color")].fn,
            g_Functions.entries[Function_FindBuiltin("room_set_background_colour")].fn);
  const std::pair<const char*, int> counts[] = {{"sprite_add", 6},        {"sprite_create_from_surface", 9},
                                                {"script_execute", -1},   {"path_insert_point", 5},
                                                {"room_instance_add", 4}, {"object_event_add", 4},
                                                {"asset_get_index", 1},   {"asset_clear_tags", 1},
                                                {"sprite_nineslice_create", 0}};
  for (const auto& [name, argc] : counts) EXPECT_EQ(g_Functions.entries[Function_FindBuiltin(name)].argc, argc) << name;
}

}  // namespace

TEST_F(RegistrationTest, TheTextureAndFontBlocksFollowTheSpriteBuiltIns) {
  for (bool modern : {false, true}) {
    Register(false, modern);
    const int at = Function_FindBuiltin("font_exists");
    ASSERT_GE(at, 0);
    EXPECT_EQ(Names(at, 16), kFonts);
    // The texture block of the newer runtime comes between the sprite built-ins and the
    // fonts; the scripts follow the fonts.
    const int start = modern ? at - 12 : at;
    if (modern) EXPECT_EQ(Names(start, 12), kTextures);
    EXPECT_EQ(Function_FindBuiltin("texture_prefetch"), modern ? start + 1 : -1);
    EXPECT_STREQ(g_Functions.entries[start - 1].name, "sprite_nineslice_create");
    EXPECT_STREQ(g_Functions.entries[at + 16].name, "script_exists");
  }
  const std::pair<const char*, int> counts[] = {{"font_add", 6}, {"font_add_get_enable_aa", 0},
                                                {"font_replace_sprite_ext", 5}, {"font_cache_glyph", 2},
                                                {"texturegroup_load", -1}, {"texturegroup_set_mode", -1}};
  for (const auto& [name, argc] : counts) EXPECT_EQ(g_Functions.entries[Function_FindBuiltin(name)].argc, argc) << name;
}
