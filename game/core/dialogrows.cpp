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

// Every scripted conversation: its key, the sheet of its lines and its number there.
Value scr_read_dialog_data() {
  KTS_FRAME(scr_read_dialog_data);
  dialog_index = -1;
  Value groups[][2] = {{"dialog_hearts", 7}, {"dialog_shopkeeper", 20}, {"dialog_birds", 12}, {"dialog_wolf", 12},
                       {"dialog_dragon", 12}, {"dialog_mouse", 12}, {"dialog_frog", 12}};
  for (auto& group : groups) {
    Value sheet = group[0];
    for (Value n = 1; n <= group[1]; ++n) scrdt_dialog_entry(sheet + "_" + string(n), sheet, n);
  }
  scrdt_dialog_entry("dialog_other_1", "dialog_other", 1);
  scrdt_dialog_entry("dialog_error", "dialog_other", 2);
  return undefined;
}
KTS_SCRIPT(scr_read_dialog_data);

// The quest lines and their steps. Their steps name dialogue keys, so the dialogue
// entries must be in place first.
Value scr_read_quest_data() {
  KTS_FRAME(scr_read_quest_data);
  quest_index = -1;
  step_index = -1;
  scrdtqu_hearts();
  scrdtqu_shopkeeper();
  scrdtqu_birds();
  scrdtqu_wolf();
  scrdtqu_dragon();
  scrdtqu_mouse();
  scrdtqu_frog();
  scrdtqu_other();
  scrdtqu_battle();
  scrdtqu_credits();
  return undefined;
}
KTS_SCRIPT(scr_read_quest_data);

}  // namespace kts
