#pragma once
// Script arrays: reference-counted, collector-owned vectors of values with an owner
// for the copy-on-write rule.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"

constexpr uint8_t ARRAY_FLAG_IMMUTABLE = 0x1;
// Array index meaning "no index" in variable and property writes.
constexpr int32_t ARRAY_INDEX_NO_INDEX = (int32_t)0x80000000;

struct RefDynamicArrayOfRValue : public QXObjectBase {
  int32_t m_refCount = 0;
  uint8_t m_arrayFlags = 0;
  RValue* m_pElements = nullptr;
  QXObjectBase* m_pOwner = nullptr;
  int32_t m_length = 0;
  // Elements the storage has room for; growth past it takes half as many again, so
  // that appending one at a time costs amortised constant time. Storage made
  // elsewhere at an exact size may leave it below the length: then the next growth
  // reallocates.
  int32_t m_capacity = 0;

  RefDynamicArrayOfRValue();
  ~RefDynamicArrayOfRValue() override;

  // Releases every element and frees the storage.
  void ReleaseElements();

  // Collector side: elements are children; freeing on the collector thread queues
  // string and array elements for the game thread and the array itself for
  // deletion on the collector thread's next pass.
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
};

// State left by a write at a negative index, read by the variable-access error path.
struct ArrayOutOfRangeState {
  bool set = false;
  int32_t index = 0;
  int32_t length = 0;
  bool operator==(const ArrayOutOfRangeState&) const = default;
};
struct ArrayState {
  // Copy-on-write switch: on at start, set from the options chunk at load.
  bool copyOnWrite = true;
  ArrayOutOfRangeState outOfRange;
  bool operator==(const ArrayState&) const = default;
};
extern ArrayState g_Arrays;
inline void Array_ResetState() { g_Arrays = ArrayState{}; }

RefDynamicArrayOfRValue* RefArray_New();
// Lets go of what the value held and stores the array in it; the array's count (1 when
// new) becomes the value's. Owner and write barrier stay the caller's business.
void RValue_SetArray(RValue* value, RefDynamicArrayOfRValue* array);
inline void RefArray_IncRef(RefDynamicArrayOfRValue* a) { ++a->m_refCount; }
inline void RefArray_DecRef(RefDynamicArrayOfRValue* a) { --a->m_refCount; }
void RefArray_SetOwnerIfNone(RefDynamicArrayOfRValue* a);
inline RValue* RefArray_Element(RefDynamicArrayOfRValue* a, int i) { return &a->m_pElements[i]; }
inline int32_t RefArray_Length(const RefDynamicArrayOfRValue* a) { return a->m_length; }
// Grows the length to n (storage with room to spare); new elements are real 0.
void RefArray_Resize(RefDynamicArrayOfRValue* a, int32_t n);
// A new array of count reals, owned by the current self, stored in result (whatever
// result held is let go).
void Array_CreateReals(RValue* result, int32_t count, const double* values);
// Sets the length: elements past n are released, and the storage shrinks once it holds
// more than four times the elements (0 frees it); growth adds real 0s. A negative n
// counts as 0.
void RefArray_SetLength(RefDynamicArrayOfRValue* a, int32_t n);

RValue* RValue_ArrayElementRead(RValue* value, int i);
RValue* RValue_ArrayElementOrNull(RValue* value, int i);
RValue* RefArray_ElementForWrite(RValue* value, int i);
RValue* RefArray_ElementForWriteRooted(RValue* value, int i);
int32_t RefArray_SetElement(RValue* target, const RValue* source, QXObjectBase* self, int index);
int32_t RefArray_SetElementRaw(RValue* arrayValue, const RValue* source, QXObjectBase* self, int index);
void RValue_SetWithProperty(RValue* dst, const RValue* src, QXObjectBase* self, int index);
RefDynamicArrayOfRValue* RefArray_Copy(RefDynamicArrayOfRValue* source, QXObjectBase* owner, int start, int count);

// Native property accessors (object kind 4): getters receive the index in args[0],
// setters the value in args[0] and the index in args[1].
typedef void (*PFUNC_NativeProperty)(QXObjectBase* target, QXObjectBase* self, RValue* result, int argc,
                                     RValue* args);
