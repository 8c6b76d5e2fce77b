#pragma once
// Array helpers shared by the maths group's array, method and string built-ins.
#include <cstdint>

#include "Files/Code/RValue.h"

struct RefDynamicArrayOfRValue;

// The slot a slot reference refers to; any other value is itself.
RValue* Array_FollowReference(RValue* v);
// A new array of length real 0s owned by the current owner, stored in `into` (whose
// old value is released).
RefDynamicArrayOfRValue* Array_NewOwned(RValue* into, int32_t length);
// Writes a copy of value at index in place (no copy-on-write clone), growing the
// array; the value may be one of the array's own elements.
void Array_WriteInPlace(RefDynamicArrayOfRValue* a, int32_t index, const RValue* value);
void Array_Append(RefDynamicArrayOfRValue* a, const RValue* value);
