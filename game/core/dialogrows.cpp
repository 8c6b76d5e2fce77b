// The dialogue entries: dialogData[index] = [key, sheet, number], the key mapped to its
// index in dialogDataKeyMap, the indices given in registration order.
#include "game/core/core.h"

namespace kts {

// A key registered twice is warned about and then points at the newer entry; the older
// entry stays in the table without a key.
Value scrdt_dialog_entry(const Value& key, const Value& sheet, const Value& number) {
  KTS_FRAME(scrdt_dialog_entry);
  if (ds_map_exists(global::dialogDataKeyMap, key)) {
    show_debug_message("WARNING!!!  Duplicate dialog key: " + string(key));
  }
  ++dialog_index;
  ds_map_replace(global::dialogDataKeyMap, key, dialog_index);
  global::dialogData[dialog_index][0] = key;
  global::dialogData[dialog_index][1] = sheet;
  global::dialogData[dialog_index][2] = number;
  return undefined;
}
KTS_SCRIPT(scrdt_dialog_entry);

}  // namespace kts
