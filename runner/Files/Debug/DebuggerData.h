#pragma once
// The debugger link's byte formats: a bounded reader over request bytes, the reply
// writers, and the handles that stand for addresses in both directions. Every number the
// tool receives for a code position, an object or an array is a handle of this table;
// a number the tool sends back is only ever looked up here, never used as an address.
#include <cstddef>
#include <cstdint>

class CCode;
class IBuffer;
class QXObjectBase;
struct RValue;

// Reads little-endian fields from request bytes. A read past the end yields 0 (and an
// empty byte string) and sets failed; callers stop at the first failure.
struct DebugReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool failed = false;
  DebugReader(const uint8_t* bytes, size_t n) : data(bytes), size(n) {}
  size_t Left() const { return size - pos; }
  uint32_t U32();
  int32_t S32() { return (int32_t)U32(); }
  uint64_t U64();
  double F64();
  // A byte string {u32 n, n bytes}: its bytes stay in the request; *n is its length.
  const uint8_t* Bytes(uint32_t* n);
};

// Reply writers (little-endian, no alignment).
void DebugW_U16(IBuffer* b, uint16_t v);
void DebugW_U32(IBuffer* b, uint32_t v);
inline void DebugW_S32(IBuffer* b, int32_t v) { DebugW_U32(b, (uint32_t)v); }
void DebugW_U64(IBuffer* b, uint64_t v);
void DebugW_F32(IBuffer* b, float v);
void DebugW_F64(IBuffer* b, double v);
void DebugW_Bytes(IBuffer* b, const void* bytes, int n);
// u32 (length + 1), the text and its zero; "<null>" for a missing text.
void Debug_WriteString(IBuffer* b, const char* text);
// The current write position, and a u32 written there afterwards.
int DebugW_Mark(IBuffer* b);
void DebugW_Patch(IBuffer* b, int at, uint32_t v);

void Debug_WriteValue(IBuffer* b, const RValue* value);

// --- handles ---------------------------------------------------------------------------------
// A code handle leaves its low 32 bits free, so that the tool may add a byte offset.
uint64_t DebugHandle_ForCode(CCode* code);
// The byte-code position a code handle plus offset names: the live code object and
// the offset, which lies on an instruction of its byte code. False for anything else.
bool DebugHandle_CodePosition(uint64_t handle, CCode** code, int32_t* offset);
uint64_t DebugHandle_ForObject(QXObjectBase* object);
// The object a handle was given out for; null for 0 and for any number not given out.
QXObjectBase* DebugHandle_Object(uint64_t handle);
void DebugHandle_Clear();
int DebugHandle_Count();
void DebugHandle_AddRoots(int generation);

// --- the read commands' payloads (DebuggerData.cpp) ----------------------------------------
void Debug_WriteInstance(IBuffer* b, QXObjectBase* instance);
void Debug_WriteStruct(IBuffer* b, QXObjectBase* object);
void Debug_WriteGlobals(IBuffer* b);
void Debug_WriteGameInfo(IBuffer* b);
void Debug_WriteContainerRange(IBuffer* b, uint32_t kind, int32_t index, int32_t start);
bool Debug_SetContainerElement(uint32_t kind, int32_t index, uint32_t position, uint32_t row, const RValue* value);
void Debug_WriteBuffers(IBuffer* b, DebugReader* r, IBuffer* own);
void Debug_WriteImages(IBuffer* b, DebugReader* r);
void Debug_WriteInstanceList(IBuffer* b);
// An id-or-minus-one field.
void Debug_WriteIdOrValue(IBuffer* b, QXObjectBase* object);
