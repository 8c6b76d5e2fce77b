// Slices of two-dimensional arrays (arrays of rows, rows of any length) and small
// utilities.
#include "game/core/core.h"

namespace kts {

// The rows from firstRow on, each from firstColumn on, as a new array. The sheet
// readers drop a sheet's header row with (sheet, 0, 1). Nothing copied gives no array.
Value subarray_2d_simple(const Value& array, const Value& firstColumn, const Value& firstRow) {
  KTS_FRAME(subarray_2d_simple);
  Value c0 = real(firstColumn);
  Value r0 = real(firstRow);
  Value result;
  for (Value r = r0; r < array_length(array); ++r) {
    for (Value c = c0; c < array_length(array[r]); ++c) {
      result[r - r0][c - c0] = array[r][c];
    }
  }
  return result;
}
KTS_SCRIPT(subarray_2d_simple);

// The rectangle of columns x1 to x2 − 1 and rows y1 to y2 − 1, as a new array; rows
// shorter than the longest one copied are padded with empty strings, so every row of
// the copy has the same length.
Value subarray_2d(Value array, Value x1, Value y1, Value x2, Value y2) {
  KTS_FRAME(subarray_2d);
  x1 = real(x1);
  y1 = real(y1);
  x2 = real(x2);
  y2 = real(y2);
  Value rows = min(y2, array_height_2d(array));

  Value width = 0;
  for (Value r = y1; r < rows; ++r) width = max(width, min(x2, array_length_2d(array, r)));

  Value result;
  for (Value r = y1; r < rows; ++r) {
    Value end = min(x2, array_length_2d(array, r));
    for (Value c = x1; c < end; ++c) result[r - y1][c - x1] = array[r][c];
    for (Value c = max(x1, end); c < width; ++c) result[r - y1][c - x1] = "";
  }
  return result;
}
KTS_SCRIPT(subarray_2d);

// 0 to n − 1 in a random order drawn from the shared generator.
Value math_array_shuffled(const Value& n) {
  KTS_FRAME(math_array_shuffled);
  Value order;
  for (Value i = 0; i < n; ++i) order[i] = i;
  return array_shuffle(order);
}
KTS_SCRIPT(math_array_shuffled);

Value boolstr(const Value& value) {
  KTS_FRAME(boolstr);
  if (value) return "true";
  return "false";
}
KTS_SCRIPT(boolstr);

// A script to name where a script is required and nothing should happen.
Value scr_nothing() {
  KTS_FRAME(scr_nothing);
  return undefined;
}
KTS_SCRIPT(scr_nothing);

}  // namespace kts
