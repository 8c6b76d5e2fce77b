// Readers of the fields of a received message. The map holds what another player sent,
// so every reader turns the field into a value of a known kind, whatever arrived.
#include "game/core/core.h"

namespace kts {

// True only for a number above 0 by more than the epsilon; a missing field, a text or
// anything else that is not a number is false.
Value scrom_read_bool(const Value& map, const Value& key) {
  KTS_FRAME(scrom_read_bool);
  Value v = ds_map_find_value(map, key);
  if (!is_numeric(v)) return false;
  return Value(v > 0);
}
KTS_SCRIPT(scrom_read_bool);

// The field when it lies between the two limits (either may be the larger), otherwise the
// fallback as given. A field that is missing or not a number takes the fallback too.
Value scrom_read_num_bound(const Value& map, const Value& key, const Value& fallback, const Value& limit) {
  KTS_FRAME(scrom_read_num_bound);
  Value v = ds_map_find_value(map, key);
  if (!is_numeric(v) || is_nan(v)) return fallback;
  Value bounded = math_bound(v, fallback, limit);
  if (bounded == v) return bounded;
  return fallback;
}
KTS_SCRIPT(scrom_read_num_bound);

// The field as text fit to show: markup characters out, listed words masked.
Value scrom_read_string(const Value& map, const Value& key) {
  KTS_FRAME(scrom_read_string);
  Value text = string(ds_map_find_value(map, key));
  text = scr_stringsanitize_computer(text);
  text = scr_stringsanitize_human(text);
  return text;
}
KTS_SCRIPT(scrom_read_string);

}  // namespace kts
