// The sprite-streaming manager: one persistent instance works off the queue of images a
// scene asked for, one background request per step in the adventure room, completes
// each request when the engine reports the image, and shows its progress in the
// bottom-right corner. Entering the start-up room and its own end free every image.
#include "game/core/core.h"
#include "game/settings/settings.h"
#include "game/text/text.h"

namespace kts {

KTS_EVENT(obj_loadsprite_manager, Create, 0) {
  scr_timegt_reset();
  isLoading = false;
  requiredSprites = ds_map_create();
  requiredSpriteNum = 0;
  loadedNumber = 0;
  loadPercentStr = "";
  drawAlpha = 0;
}

KTS_EVENT(obj_loadsprite_manager, Step, 0) {
  scr_timegt_update();
  if (room != 2) {
    isLoading = false;
    loadPercentStr = "0%";
    return;
  }

  // A batch's size is fixed when it starts; entries added meanwhile join it.
  if (!isLoading && ds_map_size(requiredSprites) > 0) {
    requiredSpriteNum = ds_map_size(requiredSprites);
    loadedNumber = 0;
    if (global::debugLog) show_debug_message("*************loading " + string(requiredSpriteNum) + " sprites*************");
  }
  isLoading = ds_map_size(requiredSprites) > 0;

  if (!isLoading && drawAlpha > 0) drawAlpha = math_lerp_smooth_ct(drawAlpha, 0, 6, 0.005);
  if (isLoading && drawAlpha < 1) drawAlpha = math_lerp_smooth_ct(drawAlpha, 1, 6, 0.005);

  if (isLoading) {
    Value key = ds_map_find_first(requiredSprites);
    Value entry = ds_map_find_value(requiredSprites, key);
    scr_loadsprite_load_pos_async(entry[0], entry[1], entry[2], entry[3], entry[4]);
    loadedNumber += 1;
    ds_map_delete(requiredSprites, key);
    Value p = 100;
    if (requiredSpriteNum > 0) p = floor(100 * loadedNumber / requiredSpriteNum);
    p = min(100, p);
    loadPercentStr = string(p) + "%";
  } else {
    loadPercentStr = "100%";
  }
}

// The image-loaded event of every background image load of the game.
KTS_EVENT(obj_loadsprite_manager, Other, 60) {
  Value id = ds_map_find_value(async_load, "id");
  Value status = ds_map_find_value(async_load, "status");
  if (is_numeric(status) && status >= 0) {
    Value key = ds_map_find_value(global::loadPendingSpriteMap, id);
    if (is_undefined(key)) {
      sprite_delete(id);
      return;
    }
    scr_loadsprite_delete(key);
    if (global::debugLog) show_debug_message("successfully loaded sprite " + string(key));
    ds_map_replace(global::loadedSpriteMap, key, id);
  } else if (status != -2) {
    // A missing or damaged file: the key keeps reading as the placeholder and the file
    // is named once. A request cancelled by its sprite's deletion is no fault.
    Value filename = ds_map_find_value(async_load, "filename");
    if (is_string(filename)) scr_loadsprite_log_failure(filename);
  }
  ds_map_delete(global::loadPendingSpriteMap, id);
  if (global::debugLog && ds_map_size(global::loadPendingSpriteMap) == 0) {
    show_debug_message("------------all images loaded-----------");
  }
}

KTS_EVENT(obj_loadsprite_manager, Draw, 75) {
  Value text = loadPercentStr;
  if (room != 2) text = "0%";
  scr_lang_draw_string_english(scr_get_gx(120, 2), scr_get_gy(10, 2), text, 0.5, 0.5, 0, 16777215, drawAlpha, 2);
}

KTS_EVENT(obj_loadsprite_manager, Other, 4) {
  if (room == 3) {
    scr_loadsprite_clear();
    scr_timegt_reset();
  }
  depth = -10010;
  isLoading = false;
}

KTS_EVENT(obj_loadsprite_manager, CleanUp, 0) {
  ds_map_destroy(requiredSprites);
  scr_loadsprite_clear();
}

}  // namespace kts
