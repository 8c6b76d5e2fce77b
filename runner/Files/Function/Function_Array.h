#pragma once
// Array built-ins: the typed entry points compiled code calls for element access, and
// the range rule that selects part of an array (or of a text) from an offset and a
// length, shared by the array and string built-ins.
#include <cstdint>

#include "Files/Code/RValue.h"

struct RefDynamicArrayOfRValue;

// --- typed entry points -------------------------------------------------------------------
// A copy of element index (a slot reference with forWriting); a value that is not an
// array gives undefined without an error.
void KTS_array_get(RValue* result, RValue* value, int32_t index, bool forWriting);
// Writes in place, growing the array.
void KTS_array_set(RValue* value, int32_t index, const RValue* newValue);
// Writes element j of element i, making element i an array when it is not one.
void KTS_array_set_2D(RValue* value, int32_t i, int32_t j, const RValue* newValue);

// --- the range rule ---------------------------------------------------------------------------
// The walk visits start, start + direction, ... count times; every visited position
// lies inside [0, length). Offset counts from the end when negative; a negative
// length walks toward the front. A backward walk that would start at the length
// itself (which holds no element) starts one lower and visits one position fewer.
struct ArrayRange {
  int32_t start;
  int32_t direction;  // +1 or -1
  int32_t count;
  int32_t At(int32_t k) const { return start + direction * k; }
  // The lowest position of the range (its first for a forward walk).
  int32_t Lowest() const { return direction > 0 ? start : start - count + 1; }
};
ArrayRange Range_Select(int32_t length, double offset, double count);
// Offset and length from args[first] and args[first + 1] when given (QXGetArgReal);
// the defaults are 0 and the whole length.
ArrayRange Range_FromArgs(int32_t length, int argc, RValue* args, int first);
