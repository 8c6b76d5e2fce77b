// Array values: element reads and writes with growth and copy-on-write.
#include "Files/Code/Array.h"

#include <algorithm>
#include <cstring>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/SlotMap.h"
#include "Platform/MemoryManager.h"

ArrayState g_Arrays;

RefDynamicArrayOfRValue::RefDynamicArrayOfRValue() : QXObjectBase(0, VALUE_UNSET) {
  RegisterWithCollector(OBJECT_KIND_ARRAY);
}

RefDynamicArrayOfRValue::~RefDynamicArrayOfRValue() { ReleaseElements(); }

void RefDynamicArrayOfRValue::ReleaseElements() {
  if (m_pElements) {
    for (int i = 0; i < m_length; ++i) RValue_Clear(&m_pElements[i]);
    MemFree(m_pElements);
    m_pElements = nullptr;
  }
  m_length = 0;
  m_capacity = 0;
}

bool RefDynamicArrayOfRValue::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (int i = 0; i < m_length; ++i) RValue_GCMarkFrom(&m_pElements[i], this);
  return true;
}

void RefDynamicArrayOfRValue::Free(bool keepSmallMap) {
  // Weak references to the array must not outlive it.
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void RefDynamicArrayOfRValue::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  for (int i = 0; i < m_length; ++i) {
    RValue* e = &m_pElements[i];
    uint32_t k = e->kind & KIND_MASK;
    if (deferred && (k == VALUE_STRING || k == VALUE_ARRAY)) {
      deferred->AddValue(e, false);
    } else {
      RValue_Clear(e);
    }
  }
  m_length = 0;
  if (!deferred) {
    delete this;
    return;
  }
  deferred->AddArray(this);
}

RefDynamicArrayOfRValue* RefArray_New() {
  RefDynamicArrayOfRValue* a = new RefDynamicArrayOfRValue();
  a->m_refCount = 1;
  return a;
}

void RefArray_SetOwnerIfNone(RefDynamicArrayOfRValue* a) {
  if (a->m_pOwner == nullptr) a->m_pOwner = g_Call.self;
}

void RefArray_Resize(RefDynamicArrayOfRValue* a, int32_t n) {
  if (n <= a->m_length) return;
  if (n > a->m_capacity || !a->m_pElements) {
    // The first storage is exact; after that it grows by half, at least to n.
    const int64_t grown = a->m_length > 0 ? (int64_t)a->m_capacity + a->m_capacity / 2 : 0;
    const int32_t capacity = grown > n ? (int32_t)std::min<int64_t>(grown, 0x7FFFFFFF) : n;
    a->m_pElements = (RValue*)MemRealloc_CodeMain(a->m_pElements, sizeof(RValue) * (size_t)capacity);
    a->m_capacity = capacity;
  }
  // Growth must read as real 0 whatever the allocator left behind.
  std::memset(a->m_pElements + a->m_length, 0, sizeof(RValue) * (size_t)(n - a->m_length));
  a->m_length = n;
}

void Array_CreateReals(RValue* result, int32_t count, const double* values) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  a->m_pOwner = g_Call.self;
  if (count > 0) RefArray_Resize(a, count);
  for (int32_t i = 0; i < count; ++i) RValue_InitReal(&a->m_pElements[i], values[i]);
  RValue_SetArray(result, a);
}

void RefArray_SetLength(RefDynamicArrayOfRValue* a, int32_t n) {
  if (n < 0) n = 0;
  if (n >= a->m_length) {
    RefArray_Resize(a, n);
    return;
  }
  // The length drops before the releases, so that nothing reached from a released
  // element can see the elements that are going.
  int32_t old = a->m_length;
  a->m_length = n;
  for (int32_t i = n; i < old; ++i) RValue_Clear(&a->m_pElements[i]);
  if (n == 0) {
    MemFree(a->m_pElements);
    a->m_pElements = nullptr;
    a->m_capacity = 0;
  } else if (n < a->m_capacity / 4) {
    a->m_pElements = (RValue*)MemRealloc_CodeMain(a->m_pElements, sizeof(RValue) * (size_t)n);
    a->m_capacity = n;
  }
}

static QXObjectBase* BarrierParent() {
  QXObjectBase* top = GCRoots_Top();
  return top ? top : g_Globals.global;
}

// Replaces the array a value holds with a private copy owned by the current self.
static RefDynamicArrayOfRValue* CloneInto(RValue* value) {
  RefDynamicArrayOfRValue* copy = RefArray_Copy(value->pArray, g_Call.self, 0, 0x7FFFFFFF);
  value->pArray = copy;
  GC_WriteBarrier(BarrierParent(), copy);
  return copy;
}

static RefDynamicArrayOfRValue* NewArrayInto(RValue* value, QXObjectBase* barrierParent) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  a->m_pOwner = g_Call.self;
  RValue_SetArray(value, a);
  GC_WriteBarrier(barrierParent, a);
  return a;
}

static inline bool MustClone(const RefDynamicArrayOfRValue* a) {
  return g_Arrays.copyOnWrite && a->m_pOwner != g_Call.self && a->m_refCount != 1;
}

RValue* RValue_ArrayElementRead(RValue* value, int i) {
  if ((value->kind & KIND_MASK) == VALUE_ARRAY && value->pArray) {
    RefDynamicArrayOfRValue* a = value->pArray;
    RefArray_SetOwnerIfNone(a);
    if (i >= 0 && i < a->m_length) return &a->m_pElements[i];
    ReportRuntimeError("index out of bounds request %d maximum size is %d", i, a->m_length);
    return nullptr;
  }
  ReportRuntimeError("trying to index variable that is not an array");
  return value;
}

RValue* RValue_ArrayElementOrNull(RValue* value, int i) {
  uint32_t kind = value->kind & KIND_MASK;
  if (kind == VALUE_ARRAY && value->pArray) {
    if (i >= 0 && i < value->pArray->m_length) return &value->pArray->m_pElements[i];
    return nullptr;
  }
  if (kind == VALUE_UNSET) ReportRuntimeError("ARRAY argument is unset");
  return nullptr;
}

RValue* RefArray_ElementForWrite(RValue* value, int i) {
  RefDynamicArrayOfRValue* a;
  if ((value->kind & KIND_MASK) != VALUE_ARRAY || value->pArray == nullptr) {
    a = NewArrayInto(value, BarrierParent());
  } else {
    a = value->pArray;
    if (MustClone(a)) a = CloneInto(value);
  }
  if (a->m_arrayFlags & ARRAY_FLAG_IMMUTABLE) ReportRuntimeError("Unable to write to immutable array");
  if (i < 0) return nullptr;
  if (i >= a->m_length) RefArray_Resize(a, i + 1);
  return &a->m_pElements[i];
}

RValue* RefArray_ElementForWriteRooted(RValue* value, int i) {
  RValue* element = RefArray_ElementForWrite(value, i);
  if ((value->kind & KIND_MASK) == VALUE_ARRAY && value->pArray) GCRoots_Push(value->pArray);
  return element;
}

static inline bool IsPropertyObject(const RValue* v) {
  return (v->kind & KIND_MASK) == VALUE_OBJECT && v->pObj && v->pObj->m_kind == OBJECT_KIND_PROPERTY;
}

int32_t RefArray_SetElementRaw(RValue* arrayValue, const RValue* source, QXObjectBase* self, int index) {
  RefDynamicArrayOfRValue* a = arrayValue->pArray;
  if (a->m_arrayFlags & ARRAY_FLAG_IMMUTABLE) ReportRuntimeError("Unable to write to immutable array");
  if (index >= a->m_length) {
    // The source may be an element of this very array: find it again after growth.
    RValue* oldBase = a->m_pElements;
    bool inside = oldBase && source >= oldBase && source < oldBase + a->m_length;
    ptrdiff_t offset = inside ? source - oldBase : 0;
    RefArray_Resize(a, index + 1);
    if (inside) source = a->m_pElements + offset;
  }
  if (index < 0) {
    g_Arrays.outOfRange.set = true;
    g_Arrays.outOfRange.index = index;
    g_Arrays.outOfRange.length = a->m_length;
    return a->m_length;
  }
  GCRootScope root(a);
  RValue_SetWithProperty(&a->m_pElements[index], source, self, index);
  return a->m_length;
}

int32_t RefArray_SetElement(RValue* target, const RValue* source, QXObjectBase* self, int index) {
  bool isArray = (target->kind & KIND_MASK) == VALUE_ARRAY;
  if (index == ARRAY_INDEX_NO_INDEX) {
    if (!isArray || IsPropertyObject(target)) {
      RValue_SetWithProperty(target, source, self, index);
      return 0;
    }
    if ((source->kind & KIND_MASK) == VALUE_ARRAY && source->pArray) RefArray_SetOwnerIfNone(source->pArray);
    RValue_Assign(target, source);
    return 0;
  }
  if (IsPropertyObject(target)) {
    RValue_SetWithProperty(target, source, self, index);
    return 0;
  }
  if (!isArray || target->pArray == nullptr) {
    NewArrayInto(target, GCRoots_Top());
  } else {
    if (MustClone(target->pArray)) CloneInto(target);
    RefArray_SetOwnerIfNone(target->pArray);
  }
  return RefArray_SetElementRaw(target, source, self, index);
}

void RValue_SetWithProperty(RValue* dst, const RValue* src, QXObjectBase* self, int index) {
  if (IsPropertyObject(dst)) {
    QXObjectBase* bound;
    PFUNC_NativeProperty setter = NativeProperty_Resolve(dst->pObj, NATIVE_PROPERTY_SETTER, self, &bound);
    if (!setter) return;
    RValue args[2];
    std::memcpy(&args[0], src, sizeof(RValue));
    RValue_InitInt64(&args[1], index);
    RValueHolder result;
    setter(bound, bound, result.get(), 1, args);
    return;
  }
  if (dst == src) return;
  RValue_Assign(dst, src);
}

RefDynamicArrayOfRValue* RefArray_Copy(RefDynamicArrayOfRValue* source, QXObjectBase* owner, int start, int count) {
  if (!source) return nullptr;
  if (count == 0x7FFFFFFF) count = source->m_length;
  RefDynamicArrayOfRValue* copy = RefArray_New();
  copy->m_pOwner = owner;
  if (count > 0) {
    copy->m_pElements = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)count);
    copy->m_length = count;
    copy->m_capacity = count;
    GCRootScope root(copy);
    for (int i = 0; i < count; ++i) RValue_CopyInit(&copy->m_pElements[i], &source->m_pElements[start + i]);
  }
  RefArray_DecRef(source);
  return copy;
}
