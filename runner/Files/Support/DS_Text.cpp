// The value encoding of container texts: writing in the current layout, reading in the
// current, second, first and legacy layouts.
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {
void WriteValueAt(CStream* stream, const RValue* value, int depth) {
  uint32_t kind = value->kind & KIND_MASK;
  // An array can hold itself; below the depth limit it is written as undefined
  // instead of recursing without end.
  if (kind == VALUE_ARRAY && depth >= DS_MAX_ARRAY_DEPTH) kind = VALUE_UNDEFINED;
  stream->WriteInteger((int32_t)kind);
  switch (kind) {
    case VALUE_REAL:
      stream->WriteReal(value->val);
      break;
    case VALUE_BOOL:
      stream->WriteReal(value->val != 0.0 ? 1.0 : 0.0);
      break;
    case VALUE_STRING:
      stream->WriteString(value->pRefString ? value->pRefString->m_pText : nullptr);
      break;
    case VALUE_ARRAY: {
      const RefDynamicArrayOfRValue* a = value->pArray;
      const int32_t n = a ? a->m_length : 0;
      stream->WriteInteger(n);
      for (int32_t i = 0; i < n; ++i) WriteValueAt(stream, &a->m_pElements[i], depth + 1);
      break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      stream->WriteInt64(value->v64);
      break;
    case VALUE_UNDEFINED:
      break;
    case VALUE_INT32:
      stream->WriteInteger(value->v32);
      break;
    default:
      Console_DebugPrintf("Attempting to WriteValue for unsupported type %d\n", (int)kind);
      break;
  }
}

// Stores a new array in raw storage with the owner stack's top as its parent.
void StoreArray(RValue* out, RefDynamicArrayOfRValue* array) {
  RValue_SetArray(out, array);
  GC_WriteBarrier(GCRoots_Top(), array);
}
}  // namespace

void WriteValue(CStream* stream, const RValue* value) { WriteValueAt(stream, value, 0); }

DSValueReader::DSValueReader(CStream* stream, int layout)
    : m_pStream(stream), m_layout(layout), m_budget(stream->BytesLeft()) {}

bool DSValueReader::TakeCount(int64_t count) {
  if (m_failed || count < 0 || count > m_budget) {
    m_failed = true;
    return false;
  }
  m_budget -= count;
  return true;
}

int32_t DSValueReader::ReadInteger() { return m_pStream->ReadInteger(); }

bool DSValueReader::Read(RValue* out) { return ReadAt(out, 0); }

bool DSValueReader::ReadRows(RefDynamicArrayOfRValue* array, int32_t rows, int depth) {
  if (!TakeCount(rows)) return false;
  RefArray_Resize(array, rows);
  GCRootScope root(array);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t n = ReadInteger();
    if (!TakeCount(n)) return false;
    RefDynamicArrayOfRValue* row = RefArray_New();
    StoreArray(&array->m_pElements[r], row);
    RefArray_Resize(row, n);
    GCRootScope rowRoot(row);
    for (int32_t i = 0; i < n; ++i) {
      if (!ReadAt(&row->m_pElements[i], depth + 1)) return false;
    }
  }
  return true;
}

bool DSValueReader::ReadArray(RValue* out, int depth) {
  if (depth >= DS_MAX_ARRAY_DEPTH) {
    m_failed = true;
    return false;
  }
  RefDynamicArrayOfRValue* array = RefArray_New();
  StoreArray(out, array);
  const int32_t count = ReadInteger();
  if (m_layout == DS_LAYOUT_FIRST) return ReadRows(array, count, depth);
  if (m_layout == DS_LAYOUT_SECOND && count != 1) return ReadRows(array, count, depth);
  const int32_t n = m_layout == DS_LAYOUT_SECOND ? ReadInteger() : count;
  if (!TakeCount(n)) return false;
  RefArray_Resize(array, n);
  GCRootScope root(array);
  for (int32_t i = 0; i < n; ++i) {
    if (!ReadAt(&array->m_pElements[i], depth + 1)) return false;
  }
  return true;
}

bool DSValueReader::ReadAt(RValue* out, int depth) {
  RValue_InitUndefined(out);
  if (m_failed) return false;
  CStream* s = m_pStream;
  const int32_t kind = s->ReadInteger();
  if (m_layout == DS_LAYOUT_LEGACY) {
    // Every legacy value carries a kind, a real and a text; numbers keep the real.
    const double d = s->ReadReal();
    char* text = s->ReadString();
    if (kind == VALUE_REAL) {
      RValue_InitReal(out, d);
    } else {
      RValue_InitString(out, text ? text : "");
    }
    MemFree(text);
    return true;
  }
  switch (kind) {
    case VALUE_REAL:
      RValue_InitReal(out, s->ReadReal());
      return true;
    case VALUE_STRING: {
      char* text = s->ReadString();
      RValue_InitString(out, text ? text : "");
      MemFree(text);
      return true;
    }
    case VALUE_ARRAY:
      return ReadArray(out, depth);
    default:
      break;
  }
  if (m_layout == DS_LAYOUT_FIRST) {
    // No payload follows other kinds here: plain kinds keep the kind with a zero
    // payload. Anything that would refer to an object reads as undefined, and so does
    // null, which could not be a map key without an error.
    switch (kind) {
      case VALUE_PTR:
        RValue_InitPointer(out, nullptr);
        break;
      case VALUE_INT32:
        RValue_InitInt32(out, 0);
        break;
      case VALUE_INT64:
        RValue_InitInt64(out, 0);
        break;
      case VALUE_BOOL:
        RValue_InitBool(out, false);
        break;
      case VALUE_REF:
        RValue_InitReference(out, 0);
        break;
      default:
        break;
    }
    return true;
  }
  switch (kind) {
    case VALUE_BOOL:
      RValue_InitBool(out, s->ReadReal() > 0.5);
      return true;
    case VALUE_PTR:
      RValue_InitPointer(out, (void*)(intptr_t)s->ReadInt64());
      return true;
    case VALUE_INT64:
      RValue_InitInt64(out, s->ReadInt64());
      return true;
    case VALUE_REF:
      RValue_InitReference(out, s->ReadInt64());
      return true;
    case VALUE_UNDEFINED:
      return true;
    case VALUE_INT32:
      RValue_InitInt32(out, s->ReadInteger());
      return true;
    default:
      Console_DebugPrintf("Attempting to ReadValue for unsupported type %d\n", (int)kind);
      return true;
  }
}

void DS_AdoptCollectables(const RValue* values, int64_t count, DS_GCProxy** proxy, int32_t kind, void* container) {
  for (int64_t i = 0; i < count; ++i) {
    if (!DS_IsCollectable(&values[i])) continue;
    DS_GCProxy* p = DS_EnsureProxy(proxy, kind, container);
    GC_WriteBarrier(p, (QXObjectBase*)values[i].ptr);
  }
}

bool DS_OpenText(CStream* stream, const char* text, int firstVersion, int* version) {
  if (!text) return false;
  stream->ConvertFromString(text);
  *version = stream->ReadInteger();
  return *version >= firstVersion && *version <= firstVersion + 2;
}
