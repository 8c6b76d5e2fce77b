// The projectile look table, projData[entry][look][field]: the named sets of looks a
// pattern draws its shapes from, keyed "pjb_fire", "pjl_laser" ... in projDataKeyMap,
// with each entry's pattern type in projTypeKeyMap. A row keeps its routine's whole
// argument list, so field 0 is the look number. Filled once at start by the look
// definitions below, in the order of the table driver, which fixes every entry index.
#include "game/core/core.h"

namespace kts {

// Opens the entry the rows that follow write into. A key already registered is logged
// and skipped, so its rows land in the entry opened before.
Value scrpj_data_set(const Value& key, const Value& type) {
  KTS_FRAME(scrpj_data_set);
  if (ds_map_exists(global::projDataKeyMap, key)) {
    show_debug_message("ERROR!! Duplicate projectile key: " + string(key));
    return undefined;
  }
  ++proj_data_entry_num;
  proj_data_entry_type = type;
  ds_map_add(global::projDataKeyMap, key, proj_data_entry_num);
  ds_map_add(global::projTypeKeyMap, key, proj_data_entry_type);
  return undefined;
}
KTS_SCRIPT(scrpj_data_set);

// (look, label, sprite, frames, frame rate, layers, facing, spin rate, size factor, hit
// radius, spawn scale). A row of the wrong shape for the open entry is only a warning:
// it is stored all the same. The frames come as "0:1" or a single number and are kept as
// the list of their texts.
Value scrpj_bullet_data_row(const Args& args) {
  KTS_FRAME(scrpj_bullet_data_row);
  if (proj_data_entry_type != 1) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) {
    if (i == 3) {
      global::projData[proj_data_entry_num][args[0]][i] = scr_get_list_from_string(string(args[i]), ":");
    } else {
      global::projData[proj_data_entry_num][args[0]][i] = args[i];
    }
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_bullet_data_row);

// (look, label, sprite, frames, frame rate, layers, hit half-width, beam width). The beam
// width is kept as a scale of the sprite's width.
Value scrpj_laser_data_row(const Args& args) {
  KTS_FRAME(scrpj_laser_data_row);
  if (proj_data_entry_type != 2) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) {
    if (i == 3) {
      global::projData[proj_data_entry_num][args[0]][i] = scr_get_list_from_string(string(args[i]), ":");
    } else if (i == 7) {
      global::projData[proj_data_entry_num][args[0]][i] = real(args[7] / sprite_get_width(args[2]));
    } else {
      global::projData[proj_data_entry_num][args[0]][i] = args[i];
    }
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_laser_data_row);

// (look, label, body sprite, cap sprite, layers, nominal thickness, warning thickness);
// the body sprite's size follows in fields 7 and 8.
Value scrpj_ray_data_row(const Args& args) {
  KTS_FRAME(scrpj_ray_data_row);
  if (proj_data_entry_type != 3) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) global::projData[proj_data_entry_num][args[0]][i] = args[i];
  global::projData[proj_data_entry_num][args[0]][7] = sprite_get_width(args[2]);
  global::projData[proj_data_entry_num][args[0]][8] = sprite_get_height(args[2]);
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_ray_data_row);

// (look, label, colour, number, visible). The line, donut, cone and circle rows are
// carried as given: patterns read only how many looks such an entry has.
Value scrpj_line_data_row(const Args& args) {
  KTS_FRAME(scrpj_line_data_row);
  if (proj_data_entry_type != 4) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) global::projData[proj_data_entry_num][args[0]][i] = args[i];
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_line_data_row);

// (look, label, number, visible) for the three area shapes.
Value scrpj_donut_data_row(const Args& args) {
  KTS_FRAME(scrpj_donut_data_row);
  if (proj_data_entry_type != 5) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) global::projData[proj_data_entry_num][args[0]][i] = args[i];
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_donut_data_row);

Value scrpj_cone_data_row(const Args& args) {
  KTS_FRAME(scrpj_cone_data_row);
  if (proj_data_entry_type != 6) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) global::projData[proj_data_entry_num][args[0]][i] = args[i];
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_cone_data_row);

Value scrpj_circle_data_row(const Args& args) {
  KTS_FRAME(scrpj_circle_data_row);
  if (proj_data_entry_type != 7) {
    show_debug_message("WARNING!!  Pattern type not correctly set for projectle " + string(proj_data_entry_num));
  }
  for (Value i = 0; i < args.count(); ++i) global::projData[proj_data_entry_num][args[0]][i] = args[i];
  return undefined;
}
KTS_SCRIPT_ARGS(scrpj_circle_data_row);

// --- the looks, in the driver's order -----------------------------------------------------

// No shape at all; its index is the loader's placeholder entry 0.
Value scrdtpn_none() {
  KTS_FRAME(scrdtpn_none);
  scrpj_data_set("pjn_none", i64(0));
  return undefined;
}
KTS_SCRIPT(scrdtpn_none);

Value scrdtpjb_invis() {
  KTS_FRAME(scrdtpjb_invis);
  scrpj_data_set("pjb_invis", i64(1));
  scrpj_bullet_data_row({0, "invis", 105, 0, 8, 1, i64(2), 0, 1, 100, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_invis);

Value scrdtpjb_water() {
  KTS_FRAME(scrdtpjb_water);
  scrpj_data_set("pjb_water", i64(1));
  scrpj_bullet_data_row({0, "bubble", 125, "0:1", 8, 2, i64(1), 460, 0.8, 50, 0});
  scrpj_bullet_data_row({1, "whirlpool", 252, 0, 8, 2, i64(1), 540, 1, 195, 1});
  scrpj_bullet_data_row({2, "swirl", 405, "0:1", 8, 2, i64(2), -720, 0.7, 38, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_water);

Value scrdtpjb_dark() {
  KTS_FRAME(scrdtpjb_dark);
  scrpj_data_set("pjb_dark", i64(1));
  scrpj_bullet_data_row({0, "glass", 374, 0, 8, 2, i64(1), 60, 1, 200, 0});
  scrpj_bullet_data_row({1, "moon", 369, 0, 8, 2, i64(1), 60, 1, 200, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_dark);

Value scrdtpjb_dark2() {
  KTS_FRAME(scrdtpjb_dark2);
  scrpj_data_set("pjb_dark2", i64(1));
  scrpj_bullet_data_row({0, "glow", 433, "0:1", 8, 2, i64(1), 60, 1, 22, 0});
  scrpj_bullet_data_row({1, "bubble", 125, "0:1", 8, 2, i64(1), 460, 0.8, 50, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_dark2);

Value scrdtpjb_fire() {
  KTS_FRAME(scrdtpjb_fire);
  scrpj_data_set("pjb_fire", i64(1));
  scrpj_bullet_data_row({0, "flare", 17, "0:1", 8, 2, i64(2), 60, 1, 180, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_fire);

Value scrdtpjb_fire2() {
  KTS_FRAME(scrdtpjb_fire2);
  scrpj_data_set("pjb_fire2", i64(1));
  scrpj_bullet_data_row({0, "fireball", 275, "0:1", 8, 2, i64(0), 60, 0.6, 60, 3});
  scrpj_bullet_data_row({1, "ember", 222, "0:1", 8, 2, i64(2), 100, 0.6, 38, 0});
  scrpj_bullet_data_row({2, "sword", 313, "0:1", 8, 2, i64(0), 100, 1, 13, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_fire2);

Value scrdtpjb_light() {
  KTS_FRAME(scrdtpjb_light);
  scrpj_data_set("pjb_light", i64(1));
  scrpj_bullet_data_row({0, "rose", 331, 0, 8, 2, i64(1), 60, 1, 200, 0});
  scrpj_bullet_data_row({1, "marching", 322, 0, 8, 2, i64(1), 60, 1, 200, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_light);

Value scrdtpjb_light2() {
  KTS_FRAME(scrdtpjb_light2);
  scrpj_data_set("pjb_light2", i64(1));
  scrpj_bullet_data_row({0, "star", 178, "0:1", 8, 2, i64(2), 60, 0.6, 38, 0});
  scrpj_bullet_data_row({1, "diamond", 278, "0:1", 8, 2, i64(0), 60, 0.8, 16, 0});
  scrpj_bullet_data_row({2, "arrow", 427, "0:1", 8, 2, i64(0), 60, 0.8, 26, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_light2);

Value scrdtpjb_blade() {
  KTS_FRAME(scrdtpjb_blade);
  scrpj_data_set("pjb_blade", i64(1));
  scrpj_bullet_data_row({0, "blade", 0, "0", 8, 2, i64(0), 60, 0.6, 28, 0});
  scrpj_bullet_data_row({1, "sword", 313, "0:1", 8, 2, i64(0), 100, 1, 13, 0});
  return undefined;
}
KTS_SCRIPT(scrdtpjb_blade);

Value scrdtpjl_laser() {
  KTS_FRAME(scrdtpjl_laser);
  scrpj_data_set("pjl_laser", i64(2));
  scrpj_laser_data_row({0, "normal", 338, 0, 8, 2, 16, 300});
  return undefined;
}
KTS_SCRIPT(scrdtpjl_laser);

Value scrdtpjr_ray() {
  KTS_FRAME(scrdtpjr_ray);
  scrpj_data_set("pjr_ray", i64(3));
  scrpj_ray_data_row({0, "invis", 105, 105, 2, 390, 0.1});
  scrpj_ray_data_row({1, "normal", 366, 132, 2, 390, 0.1});
  return undefined;
}
KTS_SCRIPT(scrdtpjr_ray);

Value scrdtpln_line() {
  KTS_FRAME(scrdtpln_line);
  scrpj_data_set("pjln_line", i64(4));
  scrpj_line_data_row({0, "invis", 16777215, -1, false});
  scrpj_line_data_row({1, "color", 16777215, -1, true});
  return undefined;
}
KTS_SCRIPT(scrdtpln_line);

Value scrdtpdn_donut() {
  KTS_FRAME(scrdtpdn_donut);
  scrpj_data_set("pjdn_donut", i64(5));
  scrpj_donut_data_row({0, "invis", -1, false});
  scrpj_donut_data_row({1, "visible", -1, true});
  return undefined;
}
KTS_SCRIPT(scrdtpdn_donut);

Value scrdtpcn_cone() {
  KTS_FRAME(scrdtpcn_cone);
  scrpj_data_set("pjcn_cone", i64(6));
  scrpj_cone_data_row({0, "invis", -1, false});
  scrpj_cone_data_row({1, "visible", -1, true});
  return undefined;
}
KTS_SCRIPT(scrdtpcn_cone);

Value scrdtpcr_circle() {
  KTS_FRAME(scrdtpcr_circle);
  scrpj_data_set("pjcr_circle", i64(7));
  scrpj_circle_data_row({0, "invis", -1, false});
  scrpj_circle_data_row({1, "visible", -1, true});
  return undefined;
}
KTS_SCRIPT(scrdtpcr_circle);

}  // namespace kts
