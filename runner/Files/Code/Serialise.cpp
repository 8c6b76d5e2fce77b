// Writing values into buffers and reading them back.
#include "Files/Code/Serialise.h"

#include "Files/Buffer/Buffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

namespace {
void WriteTyped(IBuffer* buffer, int type, const RValue* v) { buffer->Write(type, v); }

void WriteInt64Word(IBuffer* buffer, int type, int64_t word) {
  RValue v;
  RValue_InitInt64(&v, word);
  WriteTyped(buffer, type, &v);
}

// A kind word with bits above the kind itself stands for no kind that has a
// payload: only the word is stored, and reading it back takes only the word.
inline bool HasPayloadKind(uint32_t kind) { return (kind & ~KIND_MASK) == 0; }

void WriteValue(const RValue* value, IBuffer* buffer, int depth) {
  if (!HasPayloadKind(value->kind)) {
    WriteInt64Word(buffer, BUFFER_U32, (int64_t)value->kind);
    return;
  }
  if ((value->kind & KIND_MASK) == VALUE_ARRAY && depth >= SERIALISE_MAX_DEPTH) {
    ReportRuntimeError("Unable to write value to buffer: arrays nested deeper than %d", SERIALISE_MAX_DEPTH);
    // Errors are suppressed: the array goes as undefined, which reads back.
    WriteInt64Word(buffer, BUFFER_U32, VALUE_UNDEFINED);
    return;
  }
  WriteInt64Word(buffer, BUFFER_U32, (int64_t)value->kind);
  switch (value->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      RValue d;
      RValue_InitReal(&d, value->val);
      WriteTyped(buffer, BUFFER_F64, &d);
      break;
    }
    case VALUE_STRING: {
      // A missing record or text is stored as the empty text. The record is only
      // lent to the write: s is never released.
      RValue s;
      RValue_InitStringRecord(&s, value->pRefString);
      WriteTyped(buffer, BUFFER_STRING, &s);
      break;
    }
    case VALUE_ARRAY: {
      RefDynamicArrayOfRValue* a = value->pArray;
      int32_t length = a ? a->m_length : 0;
      WriteInt64Word(buffer, BUFFER_S32, length);
      for (int32_t i = 0; i < length; ++i) WriteValue(&a->m_pElements[i], buffer, depth + 1);
      break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      WriteInt64Word(buffer, BUFFER_U64, value->v64);
      break;
    case VALUE_INT32:
      WriteInt64Word(buffer, BUFFER_S32, value->v32);
      break;
    default:
      break;
  }
}

bool Refuse(const char* what) {
  ReportRuntimeError("Unable to read value from buffer: %s", what);
  return false;
}

// Reads one typed value into the buffer's scratch value; false past the end.
bool ReadTyped(IBuffer* buffer, int type) { return buffer->Read(type, &buffer->m_scratch) == 0; }

bool ReadValue(RValue* value, IBuffer* buffer, int depth) {
  RValue_InitUndefined(value);
  if (!ReadTyped(buffer, BUFFER_S32)) return Refuse("unexpected end of data");
  uint32_t kind = (uint32_t)QXGetArgInt32(&buffer->m_scratch, 0);
  if (!HasPayloadKind(kind)) {
    RValue_InitWords(value, kind, 0);
    return true;
  }
  switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // A bool keeps the number it was saved with.
      if (!ReadTyped(buffer, BUFFER_F64)) return Refuse("unexpected end of data");
      RValue_InitWords(value, kind, buffer->m_scratch.v64);
      return true;
    case VALUE_STRING:
      if (!ReadTyped(buffer, BUFFER_STRING)) return Refuse("unexpected end of data");
      RValue_InitString(value, RefString_Text(buffer->m_scratch.pRefString));
      RValue_SetReal(&buffer->m_scratch, 0.0);
      return true;
    case VALUE_ARRAY: {
      if (depth >= SERIALISE_MAX_DEPTH) return Refuse("arrays nested too deeply");
      RefDynamicArrayOfRValue* a = RefArray_New();
      RValue_SetArray(value, a);
      if (!ReadTyped(buffer, BUFFER_S32)) return Refuse("unexpected end of data");
      int32_t length = buffer->m_scratch.v32;
      // Every element takes at least its kind word.
      int64_t left = (int64_t)buffer->m_size - buffer->m_position;
      if (length < 0 || (int64_t)length > left / 4) return Refuse("array length beyond the data left");
      if (length == 0) return true;
      a->m_pElements = (RValue*)MemAllocZero_CodeMain(sizeof(RValue) * (size_t)length);
      a->m_length = length;
      a->m_capacity = length;
      for (int32_t i = 0; i < length; ++i) {
        if (!ReadValue(&a->m_pElements[i], buffer, depth + 1)) return false;
      }
      return true;
    }
    case VALUE_PTR:
      // An address from another run means nothing here.
      if (!ReadTyped(buffer, BUFFER_U64)) return Refuse("unexpected end of data");
      return true;
    case VALUE_INT64:
    case VALUE_REF:
      // A reference keeps the words it was saved with, tag or none.
      if (!ReadTyped(buffer, BUFFER_U64)) return Refuse("unexpected end of data");
      RValue_InitWords(value, kind, buffer->m_scratch.v64);
      return true;
    case VALUE_INT32:
      if (!ReadTyped(buffer, BUFFER_S32)) return Refuse("unexpected end of data");
      RValue_InitInt32(value, buffer->m_scratch.v32);
      return true;
    default:
      RValue_InitWords(value, kind, 0);
      return true;
  }
}
}  // namespace

void RValue_WriteToBuffer(const RValue* value, IBuffer* buffer) { WriteValue(value, buffer, 0); }

bool RValue_ReadFromBuffer(RValue* value, IBuffer* buffer) { return ReadValue(value, buffer, 0); }

int Buffer_ReadInt32Value(IBuffer* buffer) {
  buffer->Read(BUFFER_S32, &buffer->m_scratch);
  return QXGetArgInt32(&buffer->m_scratch, 0);
}
