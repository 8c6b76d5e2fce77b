// Copy, release and assignment of values that hold counted references, the stores
// of string and array values, and the typed-slot read of the interpreter. With
// RValue.h this is the only code that writes a value's kind word directly.
#include "Files/Code/RValue.h"

#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"

COwnedPointer::~COwnedPointer() {}

void RValue_CopyPayload(RValue* dst, const RValue* src) {
  switch (src->kind & KIND_MASK) {
    case VALUE_STRING:
      dst->pRefString = src->pRefString;
      if (src->pRefString) src->pRefString->IncRef();
      break;
    case VALUE_ARRAY:
      dst->pArray = src->pArray;
      if (src->pArray) {
        RefArray_IncRef(src->pArray);
        RefArray_SetOwnerIfNone(src->pArray);
        GC_WriteBarrier(GCRoots_Top(), src->pArray);
      }
      break;
    case VALUE_OBJECT:
      dst->pObj = src->pObj;
      if (src->pObj) GC_WriteBarrier(GCRoots_Top(), src->pObj);
      break;
    default:
      dst->v64 = src->v64;
      break;
  }
}

void RValue_Free(RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_STRING:
      if (v->pRefString) v->pRefString->DecRef();
      v->v64 = 0;
      break;
    case VALUE_ARRAY:
      // The payload stays: arrays are freed by the collector, and holders reset the
      // kind themselves after a release.
      if (v->pArray) {
        RefArray_DecRef(v->pArray);
        RefArray_SetOwnerIfNone(v->pArray);
      }
      break;
    case VALUE_PTR:
      if ((v->flags & RVALUE_FLAG_OWNS_POINTER) && v->pOwned) delete v->pOwned;
      break;
    default:
      break;
  }
}

void RValue_DestroyNoThrow(RValue* v) noexcept {
  if (RValue_KindIsCounted(v->kind)) RValue_Free(v);
}

// --- string and array values ---------------------------------------------------------

void RValue_InitString(RValue* v, const char* text) {
  RValue_InitStringRecord(v, text ? RefString::MakeN(text, std::strlen(text)) : new RefString(nullptr));
}

RefString* RValue_SetStringCopy(RValue* v, const char* text) {
  RValue_FreeIfCounted(v);
  v->v64 = 0;
  v->kind = VALUE_UNDEFINED;
  RefString* s = text ? RefString::MakeN(text, std::strlen(text)) : new RefString(nullptr);
  v->pRefString = s;
  v->kind = VALUE_STRING;
  return s;
}

RefString* RValue_SetStringN(RValue* v, const char* text, size_t n) {
  RefString* s = RefString::MakeN(text, n);
  RValue_FreeIfCounted(v);
  v->pRefString = s;
  v->kind = VALUE_STRING;
  return s;
}

void RValue_SetStringRecord(RValue* v, RefString* record) {
  if (record) record->IncRef();
  RValue_FreeIfCounted(v);
  v->pRefString = record;
  v->kind = VALUE_STRING;
}

void RValue_SetStaticString(RValue* v, const char* text) {
  v->pRefString = RefString::MakeStatic(text);
  v->kind = VALUE_STRING;
}

void RValue_SetOwnedText(RValue* v, char* text, int length) {
  RefString* s = new RefString(nullptr);
  s->m_pText = text;
  s->m_length = length;
  RValue_FreeIfCounted(v);
  v->pRefString = s;
  v->kind = VALUE_STRING;
}

void RValue_SetArray(RValue* value, RefDynamicArrayOfRValue* array) {
  RValue_FreeIfCounted(value);
  value->pArray = array;
  value->flags = 0;
  value->kind = VALUE_ARRAY;
}

RValue* RValue_AssignSlow(RValue* dst, const RValue* src) {
  RValue tmp;
  std::memcpy(&tmp, src, sizeof(RValue));
  // Keep the source array alive while the old destination is released: it may be
  // the array that held the source element.
  RefDynamicArrayOfRValue* keep = ((tmp.kind & KIND_MASK) == VALUE_ARRAY) ? tmp.pArray : nullptr;
  if (keep) RefArray_IncRef(keep);
  RValue_FreeIfCounted(dst);
  if (keep) RefArray_DecRef(keep);
  RValue_CopyInit(dst, &tmp);
  return dst;
}

const uint8_t* RValue_ReadTypedSlot(RValue* out, int typeCode, const uint8_t* slot) {
  switch (typeCode) {
    case 0: {
      double d;
      std::memcpy(&d, slot, 8);
      RValue_InitReal(out, d);
      return slot + 8;
    }
    case 1: {
      float f;
      std::memcpy(&f, slot, 4);
      RValue_InitReal(out, (double)f);
      return slot + 4;
    }
    case 2: {
      int32_t i;
      std::memcpy(&i, slot, 4);
      RValue_InitReal(out, (double)i);
      return slot + 4;
    }
    case 3: {
      int64_t i;
      std::memcpy(&i, slot, 8);
      RValue_InitReal(out, (double)i);
      return slot + 8;
    }
    case 4: {
      int32_t i;
      std::memcpy(&i, slot, 4);
      // The slot's integer is kept as it is, not folded to 0 or 1.
      out->val = (double)i;
      out->flags = 0;
      out->kind = VALUE_BOOL;
      return slot + 4;
    }
    case 5:
      std::memcpy(out, slot, 16);
      return slot + 16;
    case 6: {
      void* p;
      std::memcpy(&p, slot, 8);
      out->pRefString = (RefString*)p;
      out->flags = 0;
      out->kind = VALUE_STRING;
      return slot + 8;
    }
    case 9:
      RValue_InitUndefined(out);
      return slot;
    default:
      return slot;
  }
}
