// Array search, higher-order, set, sort, reverse and shuffle built-ins. Each that
// takes an offset and a length walks the range of the range rule (Function_Array.h).
//
// A called function may change the array it is walking: every element is read again
// by position after each call, and a walk stops where the array has become shorter.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Function/Function_Array.h"
#include "Files/Function/Function_ArrayInternal.h"
#include "Files/Function/Function_MathsTable.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace {
inline bool ValuesEqual(const RValue* a, const RValue* b) {
  return RValue_Compare(a, b, g_fCompareEpsilon, false) == 0;
}

inline const RValue* ElementAt(const RefDynamicArrayOfRValue* a, int32_t pos) {
  return (pos >= 0 && pos < a->m_length) ? &a->m_pElements[pos] : nullptr;
}

// Calls fn(element, position) or, with an accumulator, fn(accumulator, element,
// position); the element is passed as a counted copy, so the function may change
// the array while it runs.
void CallOn(QXObjectBase* self, QXObjectBase* other, RValue* fn, const RValue* accumulator, const RValue* element,
            int32_t pos, RValue* out) {
  RValue args[3];
  int n = 0;
  if (accumulator) RValue_CopyInit(&args[n++], accumulator);
  RValue_CopyInit(&args[n++], element);
  RValue_InitReal(&args[n++], pos);
  struct Release {
    RValue* args;
    int n;
    ~Release() {
      for (int i = 0; i < n; ++i) RValue_DestroyNoThrow(&args[i]);
    }
  } release{args, n};
  RValue_SetUndefined(out);
  CallMethodValue(self, other, out, fn, n, args);
}

bool Predicate(QXObjectBase* self, QXObjectBase* other, RValue* fn, const RValue* element, int32_t pos) {
  RValueHolder r;
  CallOn(self, other, fn, nullptr, element, pos, r.get());
  return RValue_ToBool(r.get());
}

// A set of values hashed by RValue_ToHash and compared by value equality. The values
// are borrowed: they belong to arrays that do not change while the set is in use.
class ValueSet {
 public:
  struct Entry {
    const RValue* value;
    uint32_t hash;
    int32_t next;
    int32_t tag;
  };
  ValueSet() = default;
  ~ValueSet() {
    MemFree(m_heads);
    MemFree(m_entries);
  }
  ValueSet(const ValueSet&) = delete;
  ValueSet& operator=(const ValueSet&) = delete;

  Entry* Find(const RValue* v, uint32_t hash) {
    if (!m_heads) return nullptr;
    for (int32_t i = m_heads[hash & (m_buckets - 1)]; i >= 0; i = m_entries[i].next) {
      if (m_entries[i].hash == hash && ValuesEqual(m_entries[i].value, v)) return &m_entries[i];
    }
    return nullptr;
  }
  Entry* Add(const RValue* v, uint32_t hash, int32_t tag) {
    if (m_count == m_capacity) Grow();
    Entry& e = m_entries[m_count];
    e.value = v;
    e.hash = hash;
    e.tag = tag;
    int32_t& head = m_heads[hash & (m_buckets - 1)];
    e.next = head;
    head = m_count++;
    return &e;
  }

 private:
  void Grow() {
    m_capacity = m_capacity ? m_capacity * 2 : 16;
    m_entries = (Entry*)MemRealloc_CodeMain(m_entries, sizeof(Entry) * (size_t)m_capacity);
    MemFree(m_heads);
    m_buckets = m_capacity;  // a power of two
    m_heads = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)m_buckets);
    for (int32_t i = 0; i < m_buckets; ++i) m_heads[i] = -1;
    for (int32_t i = 0; i < m_count; ++i) {
      int32_t& head = m_heads[m_entries[i].hash & (m_buckets - 1)];
      m_entries[i].next = head;
      head = i;
    }
  }
  int32_t* m_heads = nullptr;
  Entry* m_entries = nullptr;
  int32_t m_buckets = 0;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

// The distinct values of a range in walk order, as borrowed pointers.
struct DistinctValues {
  const RValue** values = nullptr;
  int32_t count = 0;
  ~DistinctValues() { MemFree(values); }
};
void CollectDistinct(RefDynamicArrayOfRValue* a, const ArrayRange& r, DistinctValues* out) {
  if (r.count <= 0) return;
  out->values = (const RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)r.count);
  ValueSet seen;
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* v = &a->m_pElements[r.At(k)];
    uint32_t h = RValue_ToHash(v);
    if (seen.Find(v, h)) continue;
    seen.Add(v, h, 0);
    out->values[out->count++] = v;
  }
}

// Counted copies of values, released on every exit.
struct Copies {
  RValue* values = nullptr;
  int32_t count = 0;
  explicit Copies(int32_t capacity) {
    if (capacity > 0) values = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)capacity);
  }
  ~Copies() {
    for (int32_t i = 0; i < count; ++i) RValue_DestroyNoThrow(&values[i]);
    MemFree(values);
  }
  Copies(const Copies&) = delete;
  Copies& operator=(const Copies&) = delete;
  void Add(const RValue* v) { RValue_CopyInit(&values[count++], v); }
};

void SwapValues(RValue* a, RValue* b) {
  RValue t = *a;
  *a = *b;
  *b = t;
}
}  // namespace

// --- new arrays -------------------------------------------------------------------------------

void F_ArrayUnion(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 2) {
    ReportRuntimeError("array_union :: needs at least 2 arguments to operate on");
    return;
  }
  for (int i = 0; i < argc; ++i) {
    if (!QXGetArgArray(args, i, false)) return;
  }
  ValueSet seen;
  const RValue** picked = nullptr;
  int64_t total = 0;
  for (int i = 0; i < argc; ++i) total += args[i].pArray->m_length;
  struct Free {
    const RValue*** p;
    ~Free() { MemFree(*p); }
  } release{&picked};
  if (total > 0) picked = (const RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)total);
  int32_t count = 0;
  for (int i = 0; i < argc; ++i) {
    RefDynamicArrayOfRValue* a = args[i].pArray;
    for (int32_t k = 0; k < a->m_length; ++k) {
      const RValue* v = &a->m_pElements[k];
      uint32_t h = RValue_ToHash(v);
      if (seen.Find(v, h)) continue;
      seen.Add(v, h, 0);
      picked[count++] = v;
    }
  }
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), count);
  {
    GCRootScope root(out);
    for (int32_t k = 0; k < count; ++k) RValue_Assign(&out->m_pElements[k], picked[k]);
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayIntersection(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 2) {
    ReportRuntimeError("array_intersection :: needs at least 2 arguments to operate on");
    return;
  }
  for (int i = 0; i < argc; ++i) {
    if (!QXGetArgArray(args, i, false)) return;
  }
  // Tag: the last argument (counting from 1) in an unbroken run from argument 2 that
  // holds the value; a value in every other argument reaches argc.
  ValueSet seen;
  for (int m = 2; m <= argc; ++m) {
    RefDynamicArrayOfRValue* a = args[m - 1].pArray;
    for (int32_t k = 0; k < a->m_length; ++k) {
      const RValue* v = &a->m_pElements[k];
      uint32_t h = RValue_ToHash(v);
      ValueSet::Entry* e = seen.Find(v, h);
      if (m == 2) {
        if (!e) seen.Add(v, h, 2);
      } else if (e && e->tag == m - 1) {
        e->tag = m;
      }
    }
  }
  RefDynamicArrayOfRValue* first = args[0].pArray;
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), 0);
  for (int32_t k = 0; k < first->m_length; ++k) {
    const RValue* v = &first->m_pElements[k];
    ValueSet::Entry* e = seen.Find(v, RValue_ToHash(v));
    if (e && e->tag == argc) {
      Array_Append(out, v);
      e->tag = 0;
    }
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayUnique(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 1);
  DistinctValues distinct;
  CollectDistinct(a, r, &distinct);
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), distinct.count);
  {
    GCRootScope root(out);
    for (int32_t k = 0; k < distinct.count; ++k) RValue_Assign(&out->m_pElements[k], distinct.values[k]);
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayUniqueExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 1);
  DistinctValues distinct;
  CollectDistinct(a, r, &distinct);
  // The distinct values are written back over the range they came from: copy them
  // first, since a write may release the element a later pointer refers to.
  Copies copies(distinct.count);
  for (int32_t k = 0; k < distinct.count; ++k) copies.Add(distinct.values[k]);
  for (int32_t k = 0; k < copies.count; ++k) Array_WriteInPlace(a, r.At(k), &copies.values[k]);
  RValue_SetReal(&result, copies.count);
}

void F_ArrayFilter(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), 0);
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder element;
    RValue_Assign(element.get(), e);
    if (Predicate(self, other, fn, element.get(), r.At(k))) Array_Append(out, element.get());
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayFilterExt(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  int32_t kept = 0;
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder element;
    RValue_Assign(element.get(), e);
    if (!Predicate(self, other, fn, element.get(), r.At(k))) continue;
    int32_t to = r.At(kept);
    if (to < 0) break;
    Array_WriteInPlace(a, to, element.get());
    ++kept;
  }
  RValue_SetReal(&result, kept);
}

void F_ArrayMap(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), 0);
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder mapped;
    CallOn(self, other, fn, nullptr, e, r.At(k), mapped.get());
    Array_Append(out, mapped.get());
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayMapExt(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder mapped;
    CallOn(self, other, fn, nullptr, e, r.At(k), mapped.get());
    if (r.At(k) < a->m_length) Array_WriteInPlace(a, r.At(k), mapped.get());
  }
  RValue_SetReal(&result, r.count);
}

void F_ArrayCopyWhile(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), 0);
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder element;
    RValue_Assign(element.get(), e);
    if (!Predicate(self, other, fn, element.get(), r.At(k))) break;
    Array_Append(out, element.get());
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayReverse(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 1);
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), r.count);
  {
    GCRootScope root(out);
    for (int32_t k = 0; k < r.count; ++k) RValue_Assign(&out->m_pElements[k], &a->m_pElements[r.At(r.count - 1 - k)]);
  }
  RValue_Assign(&result, made.get());
}

void F_ArrayReverseExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 1);
  for (int32_t k = 0; k < r.count / 2; ++k) SwapValues(&a->m_pElements[r.At(k)], &a->m_pElements[r.At(r.count - 1 - k)]);
  RValue_SetReal(&result, r.count);
}

namespace {
// Eight swaps per element, each of two draws below the count.
void Shuffle(RValue* values, int32_t count) {
  if (count <= 0) return;
  for (int64_t s = 0; s < 8 * (int64_t)count; ++s) {
    uint32_t i = Random_IntBelow(count);
    uint32_t j = Random_IntBelow(count);
    SwapValues(&values[i], &values[j]);
  }
}
}  // namespace

void F_ArrayShuffle(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 1);
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), r.count);
  {
    GCRootScope root(out);
    int32_t lowest = r.Lowest();
    for (int32_t k = 0; k < r.count; ++k) RValue_Assign(&out->m_pElements[k], &a->m_pElements[lowest + k]);
  }
  Shuffle(out->m_pElements, r.count);
  RValue_Assign(&result, made.get());
}

void F_ArrayShuffleExt(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 1);
  if (r.count > 0) Shuffle(&a->m_pElements[r.Lowest()], r.count);
}

// --- sorting --------------------------------------------------------------------------------------

namespace {
struct SortOrder {
  QXObjectBase* self;
  QXObjectBase* other;
  RValue* fn;      // null: by value comparison
  bool ascending;  // without a function
  int Compare(const RValue* a, const RValue* b) const {
    if (!fn) {
      int c = RValue_Compare(a, b, g_fCompareEpsilon, false);
      return ascending ? c : -c;
    }
    RValue args[2];
    RValue_CopyInit(&args[0], a);
    RValue_CopyInit(&args[1], b);
    struct Release {
      RValue* args;
      ~Release() {
        RValue_DestroyNoThrow(&args[0]);
        RValue_DestroyNoThrow(&args[1]);
      }
    } release{args};
    RValueHolder r;
    CallMethodValue(self, other, r.get(), fn, 2, args);
    return RValue_ToInt32(r.get());
  }
};

// Quicksort (not stable) with a three-way partition, so that runs of ties cost
// nothing extra. It stays inside its range whatever the comparison answers, even
// when it contradicts itself.
void QuickSort(RValue* v, int32_t lo, int32_t hi, const SortOrder& order) {
  while (lo < hi) {
    // The pivot element is never compared with itself, so it always lands in the
    // middle part and both sides shrink.
    SwapValues(&v[lo], &v[lo + (hi - lo) / 2]);
    RValue pivot = v[lo];  // a view: the element stays in the range
    int32_t lt = lo, i = lo + 1, gt = hi;
    while (i <= gt) {
      int c = order.Compare(&v[i], &pivot);
      if (c < 0) {
        SwapValues(&v[lt++], &v[i++]);
      } else if (c > 0) {
        SwapValues(&v[i], &v[gt--]);
      } else {
        ++i;
      }
    }
    // The smaller side first keeps the recursion shallow.
    if (lt - lo < hi - gt) {
      QuickSort(v, lo, lt - 1, order);
      lo = gt + 1;
    } else {
      QuickSort(v, gt + 1, hi, order);
      hi = lt - 1;
    }
  }
}
}  // namespace

void F_ArraySort(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, true);
  if (!a) return;
  SortOrder order{self, other, nullptr, true};
  if ((args[1].kind & KIND_MASK) == VALUE_BOOL) {
    order.ascending = args[1].val != 0.0;
  } else {
    order.fn = QXGetArgFunction(args, 1, self, other);
    if (!order.fn) return;
  }
  // The sort works on copies and writes them back, so a comparison function that
  // changes the array cannot move the storage under the sort.
  Copies copies(a->m_length);
  for (int32_t k = 0; k < a->m_length; ++k) copies.Add(&a->m_pElements[k]);
  if (copies.count > 1) QuickSort(copies.values, 0, copies.count - 1, order);
  int32_t n = copies.count < a->m_length ? copies.count : a->m_length;
  GCRootScope root(a);
  for (int32_t k = 0; k < n; ++k) RValue_Assign(&a->m_pElements[k], &copies.values[k]);
}

// --- queries -------------------------------------------------------------------------------------

namespace {
// Arrays equal element by element, nested arrays deeply. The pairs being compared
// are kept on a path: a pair met again on its own path is a cycle and counts as
// equal, and the nesting is bounded so that no structure can exhaust the stack.
struct EqualsPath {
  static constexpr int kMaxDepth = 256;
  const RefDynamicArrayOfRValue* a[kMaxDepth];
  const RefDynamicArrayOfRValue* b[kMaxDepth];
  int depth = 0;
};

bool ArraysEqual(const RefDynamicArrayOfRValue* x, const RefDynamicArrayOfRValue* y, EqualsPath* path) {
  if (x == y) return true;
  if (!x || !y) return (x ? x->m_length : 0) == (y ? y->m_length : 0);
  if (x->m_length != y->m_length) return false;
  for (int i = 0; i < path->depth; ++i) {
    if (path->a[i] == x && path->b[i] == y) return true;
  }
  if (path->depth == EqualsPath::kMaxDepth) {
    ReportRuntimeError("array_equals :: arrays nested too deeply");
    return false;
  }
  path->a[path->depth] = x;
  path->b[path->depth] = y;
  ++path->depth;
  bool equal = true;
  for (int32_t k = 0; k < x->m_length && equal; ++k) {
    const RValue* ex = &x->m_pElements[k];
    const RValue* ey = &y->m_pElements[k];
    if (RValue_Kind(ex) == VALUE_ARRAY && RValue_Kind(ey) == VALUE_ARRAY) {
      equal = ArraysEqual(ex->pArray, ey->pArray, path);
    } else {
      equal = ValuesEqual(ex, ey);
    }
  }
  --path->depth;
  return equal;
}
}  // namespace

void F_ArrayEquals(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 2) {
    ReportRuntimeError("array_equals :: takes 2 arguments");
    return;
  }
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RefDynamicArrayOfRValue* b = QXGetArgArray(args, 1, false);
  if (!b) return;
  EqualsPath path;
  RValue_SetBool(&result, ArraysEqual(a, b, &path));
}

void F_ArrayContains(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  bool found = false;
  for (int32_t k = 0; k < r.count && !found; ++k) found = ValuesEqual(&a->m_pElements[r.At(k)], &args[1]);
  RValue_SetBool(&result, found);
}

void F_ArrayContainsExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RefDynamicArrayOfRValue* values = QXGetArgArray(args, 1, false);
  if (!values) return;
  bool all = argc > 2 && QXGetArgBool(args, 2);
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 3);
  if (values->m_length == 0) {
    RValue_SetBool(&result, true);
    return;
  }
  int32_t matched = 0;
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = &a->m_pElements[r.At(k)];
    for (int32_t j = 0; j < values->m_length; ++j) {
      if (!ValuesEqual(e, &values->m_pElements[j])) continue;
      if (!all) {
        RValue_SetBool(&result, true);
        return;
      }
      ++matched;
      break;
    }
  }
  RValue_SetBool(&result, all && matched == values->m_length);
}

void F_ArrayGetIndex(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  int32_t at = -1;
  for (int32_t k = 0; k < r.count && at < 0; ++k) {
    if (ValuesEqual(&a->m_pElements[r.At(k)], &args[1])) at = r.At(k);
  }
  RValue_SetReal(&result, at);
}

void F_ArrayFindIndex(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  int32_t at = -1;
  for (int32_t k = 0; k < r.count && at < 0; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    if (Predicate(self, other, fn, e, r.At(k))) at = r.At(k);
  }
  RValue_SetReal(&result, at);
}

namespace {
// array_any (stop at the first true) and array_all (stop at the first false).
void AnyOrAll(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args, bool any) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    if (Predicate(self, other, fn, e, r.At(k)) == any) {
      RValue_SetBool(&result, any);
      return;
    }
  }
  RValue_SetBool(&result, !any);
}
}  // namespace

void F_ArrayAny(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  AnyOrAll(result, self, other, argc, args, true);
}
void F_ArrayAll(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  AnyOrAll(result, self, other, argc, args, false);
}

void F_ArrayForeach(RValue&, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 2);
  for (int32_t k = 0; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder ignored;
    CallOn(self, other, fn, nullptr, e, r.At(k), ignored.get());
  }
}

void F_ArrayReduce(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 0, false);
  if (!a) return;
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  ArrayRange r = Range_FromArgs(a->m_length, argc, args, 3);
  RValueHolder accumulator;
  int32_t k = 0;
  if (argc >= 3) {
    RValue_Assign(accumulator.get(), &args[2]);
  } else if (r.count == 0) {
    ReportRuntimeError("array_reduce :: called with both empty array and no initial value");
    return;
  } else {
    RValue_Assign(accumulator.get(), &a->m_pElements[r.At(0)]);
    k = 1;
  }
  for (; k < r.count; ++k) {
    const RValue* e = ElementAt(a, r.At(k));
    if (!e) break;
    RValueHolder next;
    CallOn(self, other, fn, accumulator.get(), e, r.At(k), next.get());
    RValue_Assign(accumulator.get(), next.get());
  }
  RValue_Assign(&result, accumulator.get());
}
