// Trigger program headers of the class and status tables. A program names one trigger id
// and, after it, the condition scripts of its receptor; the program numbers count up
// across every owner kind in definition order, and the owner keeps its programs' numbers
// in consecutive fields of its row (classes from 34, statuses from 18).
#include "game/core/core.h"

namespace kts {

// scral_data_trig(trigger id, condition script, ...): a program of the current class.
Value scral_data_trig(const Args& args) {
  KTS_FRAME(scral_data_trig);
  ++trigger_inst_current;
  Value p = trigger_inst_current;
  global::triggerInstructions[p][0][0] = args[0];
  for (int k = 1; k < args.count(); ++k) global::triggerInstructions[p][0][k] = args[k];

  global::allyData[ally_data_entry_num][trigger_insert_place] = p;
  ++trigger_insert_place;
  trigger_cond_current = i64(1);
  return undefined;
}
KTS_SCRIPT_ARGS(scral_data_trig);

// scrhbs_data_trig(trigger id, condition script, ...): a program of the current status.
Value scrhbs_data_trig(const Args& args) {
  KTS_FRAME(scrhbs_data_trig);
  ++trigger_inst_current;
  Value p = trigger_inst_current;
  global::triggerInstructions[p][0][0] = args[0];
  for (int k = 1; k < args.count(); ++k) global::triggerInstructions[p][0][k] = args[k];

  global::hbsInfo[hbs_data_entry_num][trigger_insert_place] = p;
  ++trigger_insert_place;
  trigger_cond_current = i64(1);
  return undefined;
}
KTS_SCRIPT_ARGS(scrhbs_data_trig);

}  // namespace kts
