// Array access, creation and modification built-ins, their typed entry points and the
// range rule. The built-ins that modify an array write into its record in place, so
// every value sharing it sees the change: they never make a copy-on-write clone.
#include "Files/Function/Function_Array.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/Function_ArrayInternal.h"
#include "Files/Function/Function_MathsTable.h"
#include "Platform/MemoryManager.h"

// --- the range rule ---------------------------------------------------------------------------

ArrayRange Range_Select(int32_t length, double offset, double count) {
  ArrayRange r{0, 1, 0};
  if (length <= 0) return r;
  const double L = (double)length;
  if (std::isnan(offset)) offset = 0;
  if (std::isnan(count)) count = 0;
  double start = offset >= 0 ? (offset < L ? offset : L) : (offset + L > 0 ? offset + L : 0);
  r.start = (int32_t)std::trunc(start);
  double available;
  if (count >= 0) {
    available = L - r.start;
  } else {
    r.direction = -1;
    count = -count;
    available = r.start + 1.0;
  }
  r.count = (int32_t)std::trunc(count < available ? count : available);
  if (r.direction < 0 && r.start >= length && r.count > 0) {
    // The length itself holds no element: the walk begins at the last one instead.
    r.start = length - 1;
    --r.count;
  }
  return r;
}

ArrayRange Range_FromArgs(int32_t length, int argc, RValue* args, int first) {
  double offset = argc > first ? QXGetArgReal(args, first) : 0.0;
  double count = argc > first + 1 ? QXGetArgReal(args, first + 1) : (double)length;
  return Range_Select(length, offset, count);
}

// --- shared helpers -----------------------------------------------------------------------------

RValue* Array_FollowReference(RValue* v) {
  RValue* slot = RValue_SlotReferenced(v);
  return slot ? slot : v;
}

RefDynamicArrayOfRValue* Array_NewOwned(RValue* into, int32_t length) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  a->m_pOwner = g_Call.self;
  if (length > 0) RefArray_Resize(a, length);
  RValue_SetArray(into, a);
  return a;
}

void Array_WriteInPlace(RefDynamicArrayOfRValue* a, int32_t index, const RValue* value) {
  // A borrowed view: no count is taken, and none is released.
  RValue view;
  RValue_InitUndefined(&view);
  RValue_SetArray(&view, a);
  RefArray_SetElementRaw(&view, value, g_Call.self, index);
}

void Array_Append(RefDynamicArrayOfRValue* a, const RValue* value) { Array_WriteInPlace(a, a->m_length, value); }

namespace {
// The current owner made equal to an array's owner for a scope, so that the element
// operations of the value core do not clone the array.
struct OwnerScope {
  QXObjectBase* saved;
  explicit OwnerScope(QXObjectBase* owner) : saved(g_Call.self) { g_Call.self = owner; }
  ~OwnerScope() { g_Call.self = saved; }
  OwnerScope(const OwnerScope&) = delete;
  OwnerScope& operator=(const OwnerScope&) = delete;
};

inline void ClearOutOfRange() { g_Arrays.outOfRange.set = false; }
inline bool OutOfRange() { return g_Arrays.outOfRange.set; }
inline bool IsArrayWithRecord(const RValue* v) { return RValue_Kind(v) == VALUE_ARRAY && v->pArray; }

// Writes value at index of the array in v, in place; a negative index raises the
// message (with the index and the length) and writes nothing.
bool WriteElement(RValue* arrayValue, int32_t index, const RValue* value, const char* outOfRange) {
  ClearOutOfRange();
  RefArray_SetElementRaw(arrayValue, value, g_Call.self, index);
  if (OutOfRange()) {
    ReportRuntimeError(outOfRange, g_Arrays.outOfRange.index, g_Arrays.outOfRange.length);
    return false;
  }
  return true;
}

// The element an index reads, or null (after the message) when it lies outside.
const RValue* ReadElement(RValue* arrayValue, int32_t index, const char* outOfRange) {
  RefDynamicArrayOfRValue* a = arrayValue->pArray;
  if (index >= 0 && index < a->m_length) return &a->m_pElements[index];
  ReportRuntimeError(outOfRange, index, a->m_length);
  return nullptr;
}

// --- the two-level accessors -----------------------------------------------------------------
struct TwoLevelNames {
  const char* takes;        // argument count
  const char* notArray;     // argument 0
  const char* notInner;     // element i is no array
  const char* outOfRange;   // index and length
};
constexpr TwoLevelNames kSet2D = {"array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
                                  "array_set_2D :: first referenced entry is not an array",
                                  "array_set_2d :: variable Index [%d] out of range [%d]"};
constexpr TwoLevelNames kSet2DPre = {"array_set_2d_pre :: takes 4 arguments",
                                     "array_set_2d_pre :: argument 0 is not an array",
                                     "array_set_2D_pre :: first referenced entry is not an array",
                                     "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
constexpr TwoLevelNames kSet2DPost = {"array_set_2d_post :: takes 4 arguments",
                                      "array_set_2d_post :: argument 0 is not an array",
                                      "array_set_2D_post :: first referenced entry is not an array",
                                      "array_set_2d_post :: variable Index [%d] out of range [%d]"};

// The array held at element i of the outer array, made an array and grown into when
// needed; null after the message. The outer array is never cloned.
RValue* InnerForWrite(RValue* outer, int32_t i, const TwoLevelNames& names) {
  if (!IsArrayWithRecord(outer)) {
    ReportRuntimeError("%s", names.notArray);
    return nullptr;
  }
  RValueHolder ref;
  ClearOutOfRange();
  {
    OwnerScope owner(outer->pArray->m_pOwner);
    RValue_GetProperty(ref.get(), outer, g_Call.self, i, true, true);
  }
  if (OutOfRange()) {
    ReportRuntimeError(names.outOfRange, g_Arrays.outOfRange.index, g_Arrays.outOfRange.length);
    return nullptr;
  }
  RValue* inner = RValue_SlotReferenced(ref.get());
  if (!inner || !IsArrayWithRecord(inner)) {
    ReportRuntimeError("%s", names.notInner);
    return nullptr;
  }
  return inner;
}

// The three set forms: mode 0 plain, 1 returns the new value, 2 returns the old one.
void Set2D(RValue& result, int argc, RValue* args, const TwoLevelNames& names, int mode) {
  if (argc != 4) {
    ReportRuntimeError("%s", names.takes);
    return;
  }
  RValue* outer = Array_FollowReference(&args[0]);
  int32_t i = QXGetArgInt32(args, 1);
  int32_t j = QXGetArgInt32(args, 2);
  RValue* inner = InnerForWrite(outer, i, names);
  if (!inner) return;
  bool oldOutOfRange = false;
  int32_t oldLength = inner->pArray->m_length;
  if (mode == 2) {
    if (j >= 0 && j < oldLength) {
      RValue_Assign(&result, &inner->pArray->m_pElements[j]);
    } else {
      oldOutOfRange = true;
    }
  }
  if (!WriteElement(inner, j, &args[3], names.outOfRange)) return;
  if (mode == 1) RValue_Assign(&result, &args[3]);
  if (oldOutOfRange) ReportRuntimeError(names.outOfRange, j, oldLength);
}

// Stable pointers to the values of a walk: an array's element storage may move while
// values are appended to another array.
struct ValueCopies {
  RValue* values = nullptr;
  int count = 0;
  ~ValueCopies() {
    for (int i = 0; i < count; ++i) RValue_DestroyNoThrow(&values[i]);
    MemFree(values);
  }
};
}  // namespace

// --- typed entry points ---------------------------------------------------------------------------

void KTS_array_get(RValue* result, RValue* value, int32_t index, bool forWriting) {
  value = Array_FollowReference(value);
  if (!IsArrayWithRecord(value)) {
    RValue_SetUndefined(result);
    return;
  }
  ClearOutOfRange();
  RValue_GetProperty(result, value, g_Call.self, index, forWriting, forWriting);
  if (OutOfRange()) ReportRuntimeError("array_get :: Index [%d] out of range [%d]", g_Arrays.outOfRange.index, g_Arrays.outOfRange.length);
}

void KTS_array_set(RValue* value, int32_t index, const RValue* newValue) {
  value = Array_FollowReference(value);
  if (RValue_Kind(value) != VALUE_ARRAY) {
    ReportRuntimeError("array_set :: argument 0 is not an array");
    return;
  }
  if (!value->pArray) {
    ReportRuntimeError("array_set :: takes 3 arguments");
    return;
  }
  WriteElement(value, index, newValue, "array_set :: variable Index [%d] out of range [%d]");
}

void KTS_array_set_2D(RValue* value, int32_t i, int32_t j, const RValue* newValue) {
  value = Array_FollowReference(value);
  if (RValue_Kind(value) == VALUE_ARRAY && !value->pArray) return;
  RValue* inner = InnerForWrite(value, i, kSet2D);
  if (inner) WriteElement(inner, j, newValue, kSet2D.outOfRange);
}

// --- access --------------------------------------------------------------------------------------

void F_ArrayLength(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (RValue_Kind(&args[0]) != VALUE_ARRAY) {
    RValue_SetUndefined(&result);
    return;
  }
  RValue_SetReal(&result, args[0].pArray ? (double)args[0].pArray->m_length : 0.0);
}

void F_ArrayLength2d(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  double n = 0;
  int32_t i = QXGetArgInt32(args, 1);
  if (IsArrayWithRecord(&args[0]) && i >= 0 && i < args[0].pArray->m_length) {
    const RValue* e = &args[0].pArray->m_pElements[i];
    if (IsArrayWithRecord(e)) n = e->pArray->m_length;
  }
  RValue_SetReal(&result, n);
}

void F_ArrayHeight2d(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  double n = (argc == 1 && IsArrayWithRecord(&args[0])) ? args[0].pArray->m_length : 0;
  RValue_SetReal(&result, n);
}

void F_ArrayGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 2) {
    ReportRuntimeError("array_get :: takes 2 arguments");
    return;
  }
  RValue* a = Array_FollowReference(&args[0]);
  if (RValue_Kind(a) != VALUE_ARRAY) {
    ReportRuntimeError("array_get :: argument 0 is not an array %d(%08x)", RValue_Kind(a), RValue_Kind(a));
    return;
  }
  if (!a->pArray) {
    ReportRuntimeError("array_get :: takes 2 arguments");
    return;
  }
  int32_t i = QXGetArgInt32(args, 1);
  bool forWriting = argc > 2 && QXGetArgBool(args, 2);
  KTS_array_get(&result, a, i, forWriting);
}

namespace {
// array_set and array_set_pre: the checks, then the in-place write.
bool SetChecked(int argc, RValue* args, const char* name) {
  char message[96];
  if (argc != 3) {
    ReportRuntimeError("%s :: takes 3 arguments", name);
    return false;
  }
  RValue* a = Array_FollowReference(&args[0]);
  if (RValue_Kind(a) != VALUE_ARRAY) {
    ReportRuntimeError("%s :: argument 0 is not an array", name);
    return false;
  }
  if (!a->pArray) {
    ReportRuntimeError("%s :: takes 3 arguments", name);
    return false;
  }
  std::snprintf(message, sizeof message, "%s :: variable Index [%%d] out of range [%%d]", name);
  return WriteElement(a, QXGetArgInt32(args, 1), &args[2], message);
}
}  // namespace

void F_ArraySet(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { SetChecked(argc, args, "array_set"); }

void F_ArraySetPre(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (SetChecked(argc, args, "array_set_pre")) RValue_Assign(&result, &args[2]);
}

void F_ArraySetPost(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 3) {
    ReportRuntimeError("array_set_post :: takes 3 arguments");
    return;
  }
  RValue* a = Array_FollowReference(&args[0]);
  if (!IsArrayWithRecord(a)) {
    ReportRuntimeError("array_set_post :: argument 0 is not an array");
    return;
  }
  int32_t i = QXGetArgInt32(args, 1);
  const RValue* old = ReadElement(a, i, "array_set_post :: variable Index [%d] out of range [%d]");
  if (!old) return;
  RValue_Assign(&result, old);
  WriteElement(a, i, &args[2], "array_set_post :: variable Index [%d] out of range [%d]");
}

void F_ArrayGet2D(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 3) {
    ReportRuntimeError("array_get_2D :: takes 3 arguments");
    return;
  }
  RValue* outer = Array_FollowReference(&args[0]);
  if (!IsArrayWithRecord(outer)) {
    ReportRuntimeError("array_get_2D :: argument 0 is not an array");
    return;
  }
  int32_t i = QXGetArgInt32(args, 1);
  int32_t j = QXGetArgInt32(args, 2);
  const char* outOfRange = "array_get_2d :: variable Index [%d] out of range [%d]";
  RValue* inner;
  {
    OwnerScope owner(outer->pArray->m_pOwner);
    inner = const_cast<RValue*>(ReadElement(outer, i, outOfRange));
  }
  if (!inner) return;
  if (!IsArrayWithRecord(inner)) {
    ReportRuntimeError("array_get_2D :: first referenced entry is not an array");
    return;
  }
  const RValue* e = ReadElement(inner, j, outOfRange);
  if (e) RValue_Assign(&result, e);
}

void F_ArraySet2D(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Set2D(result, argc, args, kSet2D, 0);
}
void F_ArraySet2DPre(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Set2D(result, argc, args, kSet2DPre, 1);
}
void F_ArraySet2DPost(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Set2D(result, argc, args, kSet2DPost, 2);
}

void F_ArrayFirst(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  if (a->m_length > 0) RValue_Assign(&result, &a->m_pElements[0]);
}

void F_ArrayLast(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  if (a->m_length > 0) RValue_Assign(&result, &a->m_pElements[a->m_length - 1]);
}

void F_ArraySetOwner(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  // The owner is an identity compared with array owners, never dereferenced.
  g_Call.self = (QXObjectBase*)(intptr_t)QXGetArgInt64(args, 0);
}

// --- creation -------------------------------------------------------------------------------------

void F_ArrayCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  int32_t size = argc > 0 ? QXGetArgInt32(args, 0) : 0;
  RefDynamicArrayOfRValue* a = Array_NewOwned(&result, size > 0 ? size : 0);
  if (argc > 1 && size > 0) {
    GCRootScope root(a);
    for (int32_t i = size - 1; i >= 0; --i) RValue_Assign(&a->m_pElements[i], &args[1]);
  }
}

void F_ArrayCreateExt(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  int32_t size = QXGetArgInt32(args, 0);
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  RValueHolder made;
  RefDynamicArrayOfRValue* a = Array_NewOwned(made.get(), size > 0 ? size : 0);
  for (int32_t i = size - 1; i >= 0; --i) {
    RValue arg;
    RValue_InitReal(&arg, i);
    RValueHolder value;
    CallMethodValue(self, other, value.get(), fn, 1, &arg);
    // The function may have shrunk nothing here (the array is not yet visible), but
    // keep the write bounded all the same.
    if (i < a->m_length) Array_WriteInPlace(a, i, value.get());
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 5) {
    ReportRuntimeError("array_copy :: takes 5 arguments");
    return;
  }
  RefDynamicArrayOfRValue* dest = QXGetArgArray(args, 0, true);
  if (!dest) return;
  RefDynamicArrayOfRValue* src = QXGetArgArray(args, 2, false);
  if (!src) return;
  ArrayRange r = Range_Select(src->m_length, QXGetArgReal(args, 3), QXGetArgReal(args, 4));
  int64_t destLength = dest->m_length;
  int64_t d = Real_TruncInt64(QXGetArgReal(args, 1));
  if (d < -destLength) d = -destLength;
  if (d < 0) d += destLength;
  if (r.count <= 0) return;
  if (d + r.count > 0x7FFFFFFF) {
    ReportRuntimeError("array_copy :: destination index [%lld] out of range", (long long)d);
    return;
  }
  // The source range is taken first: the destination may be the source, and growing
  // it moves its storage.
  ValueCopies copies;
  copies.values = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)r.count);
  for (int32_t k = 0; k < r.count; ++k, ++copies.count) RValue_CopyInit(&copies.values[k], &src->m_pElements[r.At(k)]);
  OwnerScope owner(dest->m_pOwner);
  for (int32_t k = r.count - 1; k >= 0; --k) Array_WriteInPlace(dest, (int32_t)d + k, &copies.values[k]);
}

void F_ArrayConcat(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 2) {
    ReportRuntimeError("array_concat :: needs at least 2 arguments to operate on");
    return;
  }
  int64_t total = 0;
  for (int i = 0; i < argc; ++i) {
    RefDynamicArrayOfRValue* a = QXGetArgArray(args, i, false);
    if (!a) return;
    total += a->m_length;
  }
  if (total > 0x7FFFFFFF) {
    ReportRuntimeError("array_concat :: result too long");
    return;
  }
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), (int32_t)total);
  {
    GCRootScope root(out);
    int32_t at = 0;
    for (int i = 0; i < argc; ++i) {
      RefDynamicArrayOfRValue* a = args[i].pArray;
      for (int32_t k = 0; k < a->m_length; ++k) RValue_Assign(&out->m_pElements[at++], &a->m_pElements[k]);
    }
  }
  RValue_Assign(&result, made.get());
}

// --- modification in place ---------------------------------------------------------------------

void F_ArrayPush(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a || argc < 2) return;
  int64_t end = (int64_t)a->m_length + (argc - 1);
  if (end > 0x7FFFFFFF) {
    ReportRuntimeError("array_push :: array too long");
    return;
  }
  OwnerScope owner(a->m_pOwner);
  int32_t base = a->m_length;
  // From the last down, so that the array grows once.
  for (int i = argc - 1; i >= 1; --i) Array_WriteInPlace(a, base + i - 1, &args[i]);
}

void F_ArrayPop(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a || a->m_length == 0) return;
  RValue_Assign(&result, &a->m_pElements[a->m_length - 1]);
  RefArray_SetLength(a, a->m_length - 1);
}

void F_ArrayShift(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a || a->m_length == 0) return;
  // The first value moves into the result: its count goes with it.
  RValue first = a->m_pElements[0];
  std::memmove(&a->m_pElements[0], &a->m_pElements[1], sizeof(RValue) * (size_t)(a->m_length - 1));
  RValue_InitUndefined(&a->m_pElements[a->m_length - 1]);
  RefArray_SetLength(a, a->m_length - 1);
  RValue_FreeIfCounted(&result);
  result = first;
}

void F_ArrayInsert(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 3) {
    ReportRuntimeError("array_insert :: takes at least 3 arguments");
    return;
  }
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  int64_t L = a->m_length;
  int64_t index = QXGetArgInt32(args, 1);
  if (index < -L) index = -L;
  if (index < 0) index += L;
  int k = argc - 2;
  int64_t newLength = (index < L ? L : index) + k;
  if (newLength > 0x7FFFFFFF) {
    ReportRuntimeError("array_insert :: array too long");
    return;
  }
  OwnerScope owner(a->m_pOwner);
  RefArray_Resize(a, (int32_t)newLength);
  if (index < L) {
    // The positions opened up hold real 0s until written.
    std::memmove(&a->m_pElements[index + k], &a->m_pElements[index], sizeof(RValue) * (size_t)(L - index));
    for (int i = 0; i < k; ++i) RValue_InitReal(&a->m_pElements[index + i], 0.0);
  }
  for (int i = k - 1; i >= 0; --i) Array_WriteInPlace(a, (int32_t)index + i, &args[2 + i]);
}

void F_ArrayDelete(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 3) {
    ReportRuntimeError("array_delete :: takes 3 arguments.");
    return;
  }
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  int64_t L = a->m_length;
  int64_t index = Real_TruncInt64(QXGetArgReal(args, 1));
  int64_t number = Real_TruncInt64(QXGetArgReal(args, 2));
  int64_t start = index >= 0 ? (index < L ? index : L) : (index + L > 0 ? index + L : 0);
  int64_t first, n;
  if (number >= 0) {
    n = number < L - start ? number : L - start;
    first = start;
  } else {
    n = -number < start + 1 ? -number : start + 1;
    first = start - n + 1;
  }
  if (first + n > L) n = L - first;  // the position L holds no element
  if (n <= 0) return;
  for (int64_t i = first; i < first + n; ++i) RValue_Clear(&a->m_pElements[i]);
  std::memmove(&a->m_pElements[first], &a->m_pElements[first + n], sizeof(RValue) * (size_t)(L - first - n));
  for (int64_t i = L - n; i < L; ++i) RValue_InitUndefined(&a->m_pElements[i]);
  RefArray_SetLength(a, (int32_t)(L - n));
}

void F_ArrayResize(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  RefArray_SetLength(a, QXGetArgInt32(args, 1));
}
