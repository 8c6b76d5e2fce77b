#pragma once
// Diagnostics over the runtime's call records: the script-visible call stack
// (debug_get_callstack) and the source lines of byte code, found through a unit's
// debug line table and the source text.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;
class VMBuffer;

// debug_get_callstack([maximum]): the stack-trace records, innermost first, as texts
// ("name" for a record without a line, else "name:<line + 1>"), then the real 0.
void F_DebugGetCallstack(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
// Registers debug_get_callstack.
void CallStack_Register();

// One entry of a debug line table: a code offset and the source position (counted
// in decoded characters of the source text) that it came from.
struct VMLineInfo {
  int32_t codeOffset;
  int32_t sourcePosition;
};

// The last entry of the table whose code offset is at or below the offset; false
// for a null or empty table and for an offset before the first entry. The table is
// the unit's debug buffer: (size / 8) entries of two int32 in code-offset order.
bool VM_FindLineInfo(const VMBuffer* table, int32_t codeOffset, VMLineInfo* out);

// The line number of the entry's position in the source text, -1 for a null entry
// or a position outside the text. When sourceName is given and the line follows a
// "#line" directive, a new copy of the directive's name is stored there (MemFree
// it); otherwise it is left as it was.
int VM_GetSourceLine(const VMLineInfo* entry, const char* source, char** sourceName);
// The text of the line holding the entry's position, without its line end, cut at
// 255 bytes on a character boundary; "<unknown source line>" for a null entry. Valid
// until the next call.
const char* VM_GetSourceLineText(const VMLineInfo* entry, const char* source);

// Drops the cached line maps (they are otherwise kept for the life of the process).
void VM_FreeLineMaps();
