// The run-time image registry: images loaded from files while the game runs, each
// registered under a sprite key in loadedSpriteMap. A key is loaded only while its
// entry names a sprite that exists; anything else reads as the placeholder 105.
// Background requests wait in loadPendingSpriteMap by the sprite index the engine
// reserved for them until the sprite manager's image-loaded event completes them.
#include <cstring>

#include "game/core/core.h"

namespace kts {

namespace {
constexpr int kNotLoadedSprite = 105;

// Images come only from the game's own folders: a relative path with no drive, no
// address and no way up. Anything else (an address would be downloaded) is refused
// before the engine sees it. The paths come from tables that sheets can fill.
bool IsImagePathAllowed(const Value& path) {
  const char* p = path.Text();
  if (!p || !*p || p[0] == '/' || p[0] == '\\' || std::strchr(p, ':')) return false;
  for (const char* part = p; *part;) {
    const char* end = part + std::strcspn(part, "/\\");
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
    part = *end ? end + 1 : end;
  }
  return true;
}
}  // namespace

// A missing, damaged or refused image is told once per path for the whole run: scenes
// ask for the same images again and again.
Value scr_loadsprite_log_failure(const Value& path) {
  KTS_FRAME(scr_loadsprite_log_failure);
  if (ds_map_exists(global::loadFailedSpriteMap, path)) return undefined;
  ds_map_add(global::loadFailedSpriteMap, path, true);
  show_debug_message("WARNING!!! Image could not be loaded: " + string(path));
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_log_failure);

// Earlier maps are left as they are: the initialiser runs this once.
Value scr_loadsprite_init() {
  KTS_FRAME(scr_loadsprite_init);
  global::loadedSpriteMap = ds_map_create();
  global::loadPendingSpriteMap = ds_map_create();
  global::stringSpriteMap = ds_map_create();
  global::loadFailedSpriteMap = ds_map_create();
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_init);

Value scr_loadsprite_load(const Value& key, const Value& path, const Value& frames) {
  KTS_FRAME(scr_loadsprite_load);
  scr_loadsprite_load_align(key, path, frames, 1, 1);
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_load);

// The sprite the immediate loads add: -1 when the file is missing, damaged or refused,
// which registers the key as not loaded, so the next load tries again.
Value scr_loadsprite_add(const Value& path, const Value& frames) {
  KTS_FRAME(scr_loadsprite_add);
  Value spr = -1;
  if (IsImagePathAllowed(path)) spr = sprite_add(path, frames, false, false, 0, 0);
  if (spr == -1) scr_loadsprite_log_failure(path);
  return spr;
}
KTS_SCRIPT(scr_loadsprite_add);

Value scr_loadsprite_load_align(const Value& key, const Value& path, const Value& frames, const Value& halign,
                                const Value& valign) {
  KTS_FRAME(scr_loadsprite_load_align);
  if (scr_loadsprite_is_loaded(key)) return undefined;
  Value spr = scr_loadsprite_add(path, frames);
  Value w = sprite_get_width(spr);
  Value h = sprite_get_height(spr);
  Value xo = w / 2;
  Value yo = h / 2;
  if (halign == 0) xo = 0;
  if (halign == 2) xo = w;
  if (valign == 0) yo = 0;
  if (valign == 2) yo = h;
  sprite_set_offset(spr, xo, yo);
  ds_map_replace(global::loadedSpriteMap, key, spr);
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_load_align);

Value scr_loadsprite_load_pos(const Value& key, const Value& path, const Value& frames, const Value& xorig,
                              const Value& yorig) {
  KTS_FRAME(scr_loadsprite_load_pos);
  if (scr_loadsprite_is_loaded(key)) return undefined;
  Value spr = scr_loadsprite_add(path, frames);
  sprite_set_offset(spr, xorig, yorig);
  ds_map_replace(global::loadedSpriteMap, key, spr);
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_load_pos);

// A second request for a key still pending is issued again; the last to arrive wins.
Value scr_loadsprite_load_pos_async(const Value& key, const Value& path, const Value& frames, const Value& xorig,
                                    const Value& yorig) {
  KTS_FRAME(scr_loadsprite_load_pos_async);
  if (scr_loadsprite_is_loaded(key)) return undefined;
  if (!IsImagePathAllowed(path)) {
    scr_loadsprite_log_failure(path);
    return undefined;
  }
  Value spr = sprite_add_ext(path, frames, xorig, yorig, true);
  ds_map_replace(global::loadPendingSpriteMap, spr, key);
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_load_pos_async);

Value scr_loadsprite_is_loaded(const Value& key) {
  KTS_FRAME(scr_loadsprite_is_loaded);
  if (!ds_map_exists(global::loadedSpriteMap, key)) return false;
  return Value(static_cast<bool>(sprite_exists(ds_map_find_value(global::loadedSpriteMap, key))));
}
KTS_SCRIPT(scr_loadsprite_is_loaded);

Value scr_loadsprite_get(const Value& key) {
  KTS_FRAME(scr_loadsprite_get);
  if (scr_loadsprite_is_loaded(key)) return ds_map_find_value(global::loadedSpriteMap, key);
  return kNotLoadedSprite;
}
KTS_SCRIPT(scr_loadsprite_get);

Value scr_loadsprite_delete(const Value& key) {
  KTS_FRAME(scr_loadsprite_delete);
  Value spr = ds_map_find_value(global::loadedSpriteMap, key);
  if (!is_undefined(spr) && sprite_exists(spr)) sprite_delete(spr);
  ds_map_delete(global::loadedSpriteMap, key);
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_delete);

// Requests still on their way are not cancelled: their images find no key when they
// arrive and are freed then.
Value scr_loadsprite_clear() {
  KTS_FRAME(scr_loadsprite_clear);
  Value key = ds_map_find_first(global::loadedSpriteMap);
  while (!is_undefined(key)) {
    Value spr = ds_map_find_value(global::loadedSpriteMap, key);
    if (sprite_exists(spr)) sprite_delete(spr);
    key = ds_map_find_next(global::loadedSpriteMap, key);
  }
  ds_map_clear(global::loadedSpriteMap);
  ds_map_clear(global::loadPendingSpriteMap);
  return undefined;
}
KTS_SCRIPT(scr_loadsprite_clear);

// --- the loading screen's prefetch lists, on the asset loader -------------------------------------

Value scr_lis_common() {
  KTS_FRAME(scr_lis_common);
  ds_list_add(spriteLoadList, 99);
  ds_list_add(spriteLoadList, 107);
  ds_list_add(spriteLoadList, 108);
  return undefined;
}
KTS_SCRIPT(scr_lis_common);

Value scr_lis_adventure() {
  KTS_FRAME(scr_lis_adventure);
  const char* groups[] = {"Battle",      "Default",     "Item",       "Bullet",       "Menu",      "Effect",
                          "Text",        "Stage",       "MenuDeco",   "BulletEffect", "BulletDark", "BulletWater",
                          "BulletFire",  "BulletLight", "Trinkets",   "Dialog",       "Unlock"};
  for (const char* g : groups) ds_list_add(textureLoadList, g);
  return undefined;
}
KTS_SCRIPT(scr_lis_adventure);

Value scr_loadscreen_init_sprites() {
  KTS_FRAME(scr_loadscreen_init_sprites);
  scr_lis_common();
  if (room == 2) scr_lis_adventure();
  return undefined;
}
KTS_SCRIPT(scr_loadscreen_init_sprites);

}  // namespace kts
