// Sets of players as bit masks held in numbers: bit i set means player i belongs.
#include <cstdint>

#include "game/core/core.h"

namespace kts {

// math_make_binary(player 0 in, player 1 in, ...): the mask of those that are true.
Value math_make_binary(const Args& args) {
  KTS_FRAME(math_make_binary);
  Value result = 0;
  Value weight = 1;
  for (int i = 0; i < args.count(); ++i) {
    if (args[i]) result += weight;
    weight *= 2;
  }
  return result;
}
KTS_SCRIPT_ARGS(math_make_binary);

// Whether bit index of mask is set. The index is taken modulo 64, so bit 63 (the sign)
// is never reported.
Value math_bin_check(const Value& mask, const Value& index) {
  KTS_FRAME(math_bin_check);
  const int64_t m = mask.AsInt64();
  const int64_t k = index.AsInt64();
  return (m & (int64_t{1} << (k & 63))) > 0;
}
KTS_SCRIPT(math_bin_check);

// The number of members, counted on the number itself: exact up to 2^53.
Value math_bin_count(Value mask) {
  KTS_FRAME(math_bin_count);
  Value count = 0;
  // Halving never brings these down to 0: an infinite or not-a-number mask counts none.
  if (mask > 0 && (is_infinity(mask) || is_nan(mask))) return count;
  while (mask > 0) {
    if (mask % 2 == 1) {
      count += 1;
      mask -= 1;
    }
    mask /= 2;
  }
  return count;
}
KTS_SCRIPT(math_bin_count);

// The lowest member; 0 for an empty set as well, so callers test for that first.
Value math_bin_to_ind(const Value& mask) {
  KTS_FRAME(math_bin_to_ind);
  for (int i = 0; i < 63; ++i) {
    if ((mask.AsInt64() & (int64_t{1} << i)) > 0) return i;
  }
  return 0;
}
KTS_SCRIPT(math_bin_to_ind);

}  // namespace kts
