// The loading screen: every room change during play fades a cover in, changes the room
// once a fully covered frame has been drawn, holds the new room covered while its
// textures are prefetched and the sprite manager issues its image loads, and fades out.
// The global isLoading tells the rest of the game that the cover is up or a change is
// under way. The asset loader is the short-lived prefetcher of the adventure room.
#include "game/core/core.h"
#include "game/settings/settings.h"
#include "game/text/text.h"

namespace kts {

namespace {
constexpr int kLoadingIndicator = 100;  // three frames
constexpr int kUnprefetchedSprite = 105;
constexpr double kPrefetchBudgetMs = 250;
}  // namespace

// --- the scripts the rest of the game calls ------------------------------------------------------

// With no loading screen nothing happens: no room change either.
Value scr_load_room(const Value& target, const Value& speed) {
  KTS_FRAME(scr_load_room);
  with(obj_loading_screen, [&] {
    isLoading = true;
    movingRoom = target;
    speedMult = math_bound(speed, 0.1, 6);
    fadeBeginAt = current_time;
  });
  return undefined;
}
KTS_SCRIPT(scr_load_room);

Value scr_load_room_noassetclear(const Value& target, const Value& speed) {
  KTS_FRAME(scr_load_room_noassetclear);
  global::loadSkipAssetClear = true;
  scr_load_room(target, speed);
  return undefined;
}
KTS_SCRIPT(scr_load_room_noassetclear);

// Colours the fade-in of the next change; every Room Start puts the dark grey back.
Value scr_load_set_color(const Value& colour) {
  KTS_FRAME(scr_load_set_color);
  with(obj_loading_screen, [&] { color = colour; });
  return undefined;
}
KTS_SCRIPT(scr_load_set_color);

Value scr_is_loading() {
  KTS_FRAME(scr_is_loading);
  return global::isLoading;
}
KTS_SCRIPT(scr_is_loading);

// --- the cover ---------------------------------------------------------------------------------------

KTS_EVENT(obj_loading_screen, Create, 0) {
  depth = -10000;
  fadeTimeDefault = 500;
}

// Every room begins covered, also one entered without the scripts.
KTS_EVENT(obj_loading_screen, Other, 4) {
  alpha = 1.2;
  color = rgb(10, 10, 10);
  isLoading = false;
  movingRoom = -1;
  speedMult = 1;
  timeNewRoom = current_time;
  forcedLoadingTime = 500;
  spritesLoaded = false;
  spritesLoadedAt = 0;
  fadeBeginAt = current_time;
  if (room == 2) {
    assetLoader = instance_create(1, 1, obj_asset_loader);
  } else {
    assetLoader = undefined;
  }
  global::isLoading = true;
  fullAlphaDrawnOnce = false;
}

KTS_EVENT(obj_loading_screen, Step, 0) {
  global::isLoading = alpha > 0 || isLoading;
  if (isLoading) {
    alpha = math_lerp_between(0, 1.2, fadeBeginAt, fadeTimeDefault / speedMult, current_time);
    if (fullAlphaDrawnOnce && movingRoom != -1) {
      scr_reset_game_time();
      scr_stringsprite_clear();
      room_goto(movingRoom);
    }
    fullAlphaDrawnOnce = alpha > 1;
    return;
  }

  // Held: at least the forced time after the Room Start, then until the prefetch is
  // done and the forced time again, and while the sprite manager still issues loads
  // under a full cover. The fade-out starts from the end of the hold.
  bool hold = false;
  if (current_time - timeNewRoom < forcedLoadingTime) {
    hold = true;
  } else {
    bool prefetching = !is_undefined(assetLoader) && instance_exists(assetLoader);
    if (!spritesLoaded && !prefetching) {
      spritesLoaded = true;
      spritesLoadedAt = current_time;
    }
    // A room without the sprite manager has nothing streaming: reading the variable of
    // an object with no instance would stop the game.
    bool streaming = instance_exists(obj_loadsprite_manager) && isLoading.of(obj_loadsprite_manager);
    if (!spritesLoaded || current_time - spritesLoadedAt < forcedLoadingTime) {
      hold = true;
    } else if (streaming && alpha > 1) {
      hold = true;
    } else if (alpha > 0) {
      alpha = math_lerp_between(1.2, -0.1, fadeBeginAt, fadeTimeDefault / speedMult, current_time);
    }
  }
  if (hold) {
    fadeBeginAt = current_time;
    alpha = 1.2;
  }
}

KTS_EVENT(obj_loading_screen, Draw, 75) {
  if (alpha <= 0) return;
  draw_set_alpha(alpha);
  draw_rectangle_colour(-10, -10, scr_get_gx(-10, 2), scr_get_gy(-10, 2), color, color, color, color, false);
  if (alpha >= 0.8) {
    draw_sprite_ext(kLoadingIndicator, math_loop_between(0, 3, 500, 0, current_time), scr_get_gx(120, 2),
                    scr_get_gy(140, 2), 1, 1, 0, 16777215, 1);
  }
  if (alpha >= 1 && isLoading) fullAlphaDrawnOnce = true;
  draw_set_alpha(1);
}

// --- the asset loader: prefetching within a budget per step ----------------------------------------

KTS_EVENT(obj_asset_loader, Create, 0) {
  spriteLoadList = ds_list_create();
  textureLoadList = ds_list_create();
  if (global::loadSkipAssetClear) {
    global::loadSkipAssetClear = false;
  } else {
    draw_texture_flush();
    scr_lang_font_unload();
    scr_loadscreen_init_sprites();
  }
  currentSpriteLoadIndex = 0;
  currentTextureLoadIndex = 0;
  listSize = 0;
}

// The budget is shared by both lists and tested before each item; sprites go first.
KTS_EVENT(obj_asset_loader, Step, 1) {
  startTime = current_time;
  listSize = ds_list_size(spriteLoadList);
  while (currentSpriteLoadIndex < listSize && current_time < startTime + kPrefetchBudgetMs) {
    Value spr = ds_list_find_value(spriteLoadList, currentSpriteLoadIndex);
    if (spr != kUnprefetchedSprite) sprite_prefetch(spr);
    currentSpriteLoadIndex += 1;
  }
  listSize = ds_list_size(textureLoadList);
  while (currentTextureLoadIndex < listSize && current_time < startTime + kPrefetchBudgetMs) {
    Value group = ds_list_find_value(textureLoadList, currentTextureLoadIndex);
    if (group != "") texture_prefetch(group);
    currentTextureLoadIndex += 1;
  }
  if (currentSpriteLoadIndex >= ds_list_size(spriteLoadList) &&
      currentTextureLoadIndex >= ds_list_size(textureLoadList)) {
    instance_destroy();
  }
}

KTS_EVENT(obj_asset_loader, CleanUp, 0) {
  ds_list_clear(spriteLoadList);
  ds_list_destroy(spriteLoadList);
  ds_list_clear(textureLoadList);
  ds_list_destroy(textureLoadList);
}

}  // namespace kts
