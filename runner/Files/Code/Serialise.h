#pragma once
// Values in byte buffers, as saved games store them: a kind word, then a payload
// that depends on the kind.
#include "Files/Code/RValue.h"

class IBuffer;

// Deepest nesting of arrays written or read; saved data beyond it is refused.
constexpr int SERIALISE_MAX_DEPTH = 64;

// Writes the value at the buffer's position. Arrays nested deeper than the limit (an
// array that contains itself, say) raise an error instead of recursing further.
void RValue_WriteToBuffer(const RValue* value, IBuffer* buffer);
// Reads a value into raw storage (nothing is released). Saved data is outside input:
// truncated data, array lengths beyond the bytes left and nesting beyond the limit
// raise an error and give false; pointers come back undefined. The value is always
// left well formed, also when an error is raised, so the caller can release it.
bool RValue_ReadFromBuffer(RValue* value, IBuffer* buffer);
// An s32 read at the position, as an int (-3 when it would pass the end).
int Buffer_ReadInt32Value(IBuffer* buffer);
