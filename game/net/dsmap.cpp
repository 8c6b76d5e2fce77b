// Map text: a ds_map as one line of key:value; pairs, and back. The save file keeps the
// dialogue's story keys in it.
#include "game/net/net.h"

namespace kts {

Value scr_dsmap_encode(const Value& map) {
  KTS_FRAME(scr_dsmap_encode);
  Value text = "";
  Value key = ds_map_find_first(map);
  while (!key.IsUndefined()) {
    text += string(key) + ":" + string(ds_map_find_value(map, key)) + ";";
    key = ds_map_find_next(map, key);
  }
  return text;
}
KTS_SCRIPT(scr_dsmap_encode);

Value scr_dsmap_decode(const Value& map, const Value& text, const Value& numbers) {
  KTS_FRAME(scr_dsmap_decode);
  ds_map_clear(map);
  if (text == "") return undefined;
  Value pieces = string_split(text, ";", true);
  Value count = array_length(pieces);
  if (count == 0) return undefined;
  for (Value i = 0; i < count; ++i) {
    Value parts = string_split(pieces[i], ":", false);
    // The text is read back from a file a player can edit: a piece without a value, or
    // a value that is not a number where numbers are wanted, is left out rather than
    // stopping the game.
    if (array_length(parts) < 2) continue;
    Value key = parts[0];
    Value value = parts[1];
    if (numbers) {
      if (is_nan(value)) continue;
      value = real(value);
    }
    ds_map_replace(map, key, value);
  }
  return undefined;
}
KTS_SCRIPT(scr_dsmap_decode);

}  // namespace kts
