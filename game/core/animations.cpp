// Animation rows: the animation table's groups in their fixed order, and an actor's
// copy of its row. An actor keeps per animation kind its frame rate, its frames
// (animations[kind][k]) and how many of them count (animationLength[kind]); the
// frames come from texts such as "13:14:15:16".
#include "game/core/core.h"

namespace kts {

// One kind's frames from its frame text (a number is taken as its text). Frames past
// the new length that a longer list left are not cleared: the length alone tells.
Value scrdt_anim_single(const Value& slot, const Value& rate, const Value& text) {
  KTS_FRAME(scrdt_anim_single);
  animationFrameRate[slot] = rate;
  Value list = scr_get_list_from_string(string(text), ":");
  for (Value k = 0; k < array_length(list); ++k) animations[slot][k] = real(list[k]);
  animationLength[slot] = array_length(list);
  return undefined;
}
KTS_SCRIPT(scrdt_anim_single);

// The animation groups. They run before any other table fills, and their order
// numbers the animation rows.
Value scr_animations_internal_data() {
  KTS_FRAME(scr_animations_internal_data);
  scrdtanim_player();
  scrdtanim_charselect();
  scrdtanim_npc();
  scrdtanim_enemy_bird();
  scrdtanim_enemy_wolf();
  scrdtanim_enemy_dragon();
  scrdtanim_enemy_mouse();
  scrdtanim_enemy_frog();
  scrdtanim_enemy_other();
  return undefined;
}
KTS_SCRIPT(scr_animations_internal_data);

// Gives self the look of an animation row: its kinds' frames (fields 9 on; the idle
// kind 0 at 4 frames a second, the others at 8), its sprite and its head offset. An
// unknown key is logged and takes row 0. While the row's sprite set is not loaded the
// sprite loader answers with the placeholder 105; the set is then loaded again through
// the sprite manager, and with no manager the placeholder stays until the look is
// applied again.
Value scrdt_animations(const Value& key) {
  KTS_FRAME(scrdt_animations);
  animationDtId = 0;
  if (ds_map_exists(global::animationDataKeyMap, key)) {
    animationDtId = ds_map_find_value(global::animationDataKeyMap, key);
  } else {
    show_debug_message("WARNING!!! Animation key doesn't exist: " + string(key));
  }

  Value row = global::animationData[animationDtId];
  for (Value i = 9; i < array_length(row); ++i) {
    Value kind = i - 9;
    Value rate = kind == 0 ? 4 : 8;
    scrdt_anim_single(kind, rate, row[i]);
  }

  sprite = scr_loadsprite_get(row[0]);
  if (sprite == 105 || !sprite_exists(sprite)) {
    with(obj_loadsprite_manager, [&] { lsm_load_anim_key(key, true); });
    sprite = scr_loadsprite_get(row[0]);
  }

  headOffsetX = global::animationHeadOffsetX[animationDtId][0];
  headOffsetY = global::animationHeadOffsetY[animationDtId][0];
  return undefined;
}
KTS_SCRIPT(scrdt_animations);

}  // namespace kts
