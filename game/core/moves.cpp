// The class moves and the pickups of the item table, and the routines that let a move
// row depend on the gem element of the variant it is defining. Every class move exists
// in seven variants, the plain move and one per gem (GemElement: 0 none, 1 diamond,
// 2 opal, 3 sapphire, 4 ruby, 5 garnet, 6 emerald), each under the move key plus its
// element's suffix.
#include "game/core/core.h"

namespace kts {

// Runs the class move rows at the level the driver set in currItemLevel: the four empty
// moves, then four moves of each class (primary, secondary, special, defensive).
Value scr_move_internal_data() {
  KTS_FRAME(scr_move_internal_data);
  moveSuffix[0] = "";
  moveSuffix[1] = "_diamond";
  moveSuffix[2] = "_opal";
  moveSuffix[3] = "_sapphire";
  moveSuffix[4] = "_ruby";
  moveSuffix[5] = "_garnet";
  moveSuffix[6] = "_emerald";
  moveSuffix[7] = "_total";
  moveElement = i64(0);

  // The developer capture of the row opener stays off.
  debug_add_test_item = true;
  debug_add_test_level = 0;
  debug_add_test_item = false;

  static Value (*const moveRows[])() = {
      scrdtmv_none_0, scrdtmv_none_1, scrdtmv_none_2, scrdtmv_none_3,
      scrdtmv_wizard_0, scrdtmv_wizard_1, scrdtmv_wizard_2, scrdtmv_wizard_3,
      scrdtmv_assassin_0, scrdtmv_assassin_1, scrdtmv_assassin_2, scrdtmv_assassin_3,
      scrdtmv_hblade_0, scrdtmv_hblade_1, scrdtmv_hblade_2, scrdtmv_hblade_3,
      scrdtmv_dancer_0, scrdtmv_dancer_1, scrdtmv_dancer_2, scrdtmv_dancer_3,
      scrdtmv_druid_0, scrdtmv_druid_1, scrdtmv_druid_2, scrdtmv_druid_3,
      scrdtmv_spsword_0, scrdtmv_spsword_1, scrdtmv_spsword_2, scrdtmv_spsword_3,
      scrdtmv_sniper_0, scrdtmv_sniper_1, scrdtmv_sniper_2, scrdtmv_sniper_3,
      scrdtmv_bruiser_0, scrdtmv_bruiser_1, scrdtmv_bruiser_2, scrdtmv_bruiser_3,
      scrdtmv_defender_0, scrdtmv_defender_1, scrdtmv_defender_2, scrdtmv_defender_3,
      scrdtmv_ancient_0, scrdtmv_ancient_1, scrdtmv_ancient_2, scrdtmv_ancient_3,

  };
  for (auto row : moveRows) row();
  return undefined;
}
KTS_SCRIPT(scr_move_internal_data);

// Runs the rows of the pickups, the potions and the move upgrades.
Value scr_pickup_internal_data() {
  KTS_FRAME(scr_pickup_internal_data);
  scrdtpk_pickup();
  scrdtpk_potion();
  scrdtpk_upgrade();
  return undefined;
}
KTS_SCRIPT(scr_pickup_internal_data);

// scrit_elmsw(default, opal, sapphire, ruby, garnet, emerald): the value for the variant
// being defined; the plain move and diamond take the default.
Value scrit_elmsw(const Args& args) {
  KTS_FRAME(scrit_elmsw);
  Value element = moveElement;
  if (element == 2) return args[1];
  if (element == 3) return args[2];
  if (element == 4) return args[3];
  if (element == 5) return args[4];
  if (element == 6) return args[5];
  return args[0];
}
KTS_SCRIPT_ARGS(scrit_elmsw);

// scrit_elmret(default, element, value, element, value, ...): the value paired with the
// variant being defined, else the default. A trailing element without a value is
// ignored.
Value scrit_elmret(const Args& args) {
  KTS_FRAME(scrit_elmret);
  for (int i = 1; i < args.count() - 1; i += 2) {
    if (moveElement == args[i]) return args[i + 1];
  }
  return args[0];
}
KTS_SCRIPT_ARGS(scrit_elmret);

// The hit-box colour of the variant being defined: the plain move keeps what its row
// set, diamond is white, the coloured gems take their element's cooldown colour (or
// the global-cooldown one). Every move row calls it last.
Value scrmv_elm_colors(const Value& useGcd) {
  KTS_FRAME(scrmv_elm_colors);
  Value element = moveElement;
  if (element == 0) return undefined;
  if (element == 1) {
    scrit_data_hitbox({14, 16777215});
  } else if (useGcd) {
    scrit_data_hitbox({14, global::elementColorGcd[element]});
  } else {
    scrit_data_hitbox({14, global::elementColorCd[element]});
  }
  return undefined;
}
KTS_SCRIPT(scrmv_elm_colors);

}  // namespace kts
