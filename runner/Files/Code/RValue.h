#pragma once
// The 16-byte dynamic value that every script, built-in and container passes.
// Hot operations are inline: compiled game code calls them on nearly every
// expression, and values of uncounted kinds must copy as two plain words.
#include <cstddef>
#include <cstdint>

struct RefString;
struct RefDynamicArrayOfRValue;
class QXObjectBase;

enum RValueKind : uint32_t {
  VALUE_REAL = 0,
  VALUE_STRING = 1,
  VALUE_ARRAY = 2,
  VALUE_PTR = 3,
  VALUE_VEC3 = 4,
  VALUE_UNDEFINED = 5,
  VALUE_OBJECT = 6,
  VALUE_INT32 = 7,
  VALUE_VEC4 = 8,
  VALUE_VEC44 = 9,
  VALUE_INT64 = 10,
  VALUE_ACCESSOR = 11,
  VALUE_NULL = 12,
  VALUE_BOOL = 13,
  VALUE_ITERATOR = 14,
  VALUE_REF = 15,
  VALUE_UNSET = 0x00FFFFFF,
};

constexpr uint32_t KIND_MASK = 0x00FFFFFF;
constexpr uint32_t KIND_COUNTED_MASK = 0x46;  // string, array, object
constexpr uint32_t RVALUE_FLAG_OWNS_POINTER = 0x8;
// A pointer value that refers to a value slot (what a for-writing element access
// gives). Only such pointers are followed as references: a pointer made from a
// script number must never be dereferenced.
constexpr uint32_t RVALUE_FLAG_SLOT_REFERENCE = 0x10;

// Pointer values that own their target (flag bit 3) delete it through this base.
class COwnedPointer {
 public:
  virtual ~COwnedPointer();
};

struct RValue {
  union {
    double val;
    int32_t v32;
    int64_t v64;
    void* ptr;
    RefString* pRefString;
    RefDynamicArrayOfRValue* pArray;
    QXObjectBase* pObj;
    COwnedPointer* pOwned;
  };
  uint32_t flags;
  uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue must stay 16 bytes");

inline uint32_t RValue_Kind(const RValue& v) { return v.kind & KIND_MASK; }
inline uint32_t RValue_Kind(const RValue* v) { return v->kind & KIND_MASK; }
// The high byte of the kind word. Containers keep marks there on stored values; the
// value's own kind stays in the low 24 bits.
constexpr uint32_t KIND_MARKS_MASK = ~KIND_MASK;
inline uint32_t RValue_KindMarks(const RValue& v) { return v.kind & KIND_MARKS_MASK; }
inline void RValue_SetKindMarks(RValue* v, uint32_t marks) { v->kind = (v->kind & KIND_MASK) | (marks & KIND_MARKS_MASK); }
inline bool RValue_KindIsCounted(uint32_t kind) { return ((1u << (kind & 31)) & KIND_COUNTED_MASK) != 0; }
inline bool RValue_IsCounted(const RValue& v) { return RValue_KindIsCounted(v.kind); }
inline bool RValue_IsNumber(const RValue& v) {
  uint32_t k = v.kind & KIND_MASK;
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

// Instance references: kind 15 with 0x7FF80000 in the high word and the id below.
constexpr uint64_t INSTANCE_REF_TAG = 0x7FF80000ull << 32;
constexpr int64_t RValue_InstanceRefPayload(int32_t id) { return (int64_t)(INSTANCE_REF_TAG | (uint32_t)id); }

// The collector's write barrier (GC.h): parent now holds child.
void GC_WriteBarrier(QXObjectBase* parent, QXObjectBase* child);

// Out-of-line parts, reached only for counted kinds.
void RValue_CopyPayload(RValue* dst, const RValue* src);
void RValue_Free(RValue* v);

// --- construction: the destination is raw storage, nothing is released -------
inline void RValue_InitUnset(RValue* v) { v->v64 = 0; v->flags = 0; v->kind = VALUE_UNSET; }
inline void RValue_InitUndefined(RValue* v) { v->v64 = 0; v->flags = 0; v->kind = VALUE_UNDEFINED; }
inline void RValue_InitReal(RValue* v, double d) { v->val = d; v->flags = 0; v->kind = VALUE_REAL; }
inline void RValue_InitIntAsReal(RValue* v, int i) { v->val = (double)i; v->flags = 0; v->kind = VALUE_REAL; }
inline void RValue_InitInt32(RValue* v, int32_t i) { v->v64 = 0; v->v32 = i; v->flags = 0; v->kind = VALUE_INT32; }
inline void RValue_InitInt64(RValue* v, int64_t i) { v->v64 = i; v->flags = 0; v->kind = VALUE_INT64; }
inline void RValue_InitBool(RValue* v, bool b) { v->val = b ? 1.0 : 0.0; v->flags = 0; v->kind = VALUE_BOOL; }
inline void RValue_InitPointer(RValue* v, void* p) { v->ptr = p; v->flags = 0; v->kind = VALUE_PTR; }
inline void RValue_InitNull(RValue* v) { v->v64 = 0; v->flags = 0; v->kind = VALUE_NULL; }
// A reference value with its whole 64-bit payload as given (serialised values).
inline void RValue_InitReference(RValue* v, int64_t payload) { v->v64 = payload; v->flags = 0; v->kind = VALUE_REF; }
inline void RValue_InitInstanceRef(RValue* v, int32_t id) { RValue_InitReference(v, RValue_InstanceRefPayload(id)); }
// An object stored in a value (struct, instance, method, weak reference; null refers
// to no object). The holder is the object the value lives in (a member, an element, a
// bound self); with one, the collector learns that it holds obj. Values no object
// holds (results, locals, arguments) pass none: the copy that later stores them in an
// object records the hold then.
inline void RValue_InitObject(RValue* v, QXObjectBase* obj, QXObjectBase* holder = nullptr) {
  v->pObj = obj;
  v->flags = 0;
  v->kind = VALUE_OBJECT;
  if (holder && obj) GC_WriteBarrier(holder, obj);
}
// A getter/setter pair object held by an accessor slot (payload 0 when the slot has none).
inline void RValue_InitAccessor(RValue* v, QXObjectBase* pair, QXObjectBase* holder) {
  v->pObj = pair;
  v->flags = 0;
  v->kind = VALUE_ACCESSOR;
  if (holder && pair) GC_WriteBarrier(holder, pair);
}
void RValue_InitString(RValue* v, const char* text);
// A string value that takes over one count of the record (a new record's first); a
// null record reads as the empty text.
inline void RValue_InitStringRecord(RValue* v, RefString* record) {
  v->pRefString = record;
  v->flags = 0;
  v->kind = VALUE_STRING;
}
// A real carrying another value's flags and kind word: arithmetic on two reals keeps
// the left operand's.
inline RValue* RValue_InitRealLike(RValue* v, double d, const RValue* like) {
  v->val = d;
  v->flags = like->flags;
  v->kind = like->kind;
  return v;
}
// A value rebuilt from its stored words, the high byte of the kind word included:
// what readers of stored values (buffers, default slots) and tests of odd kinds need.
// No count is taken and no barrier runs; a counted payload brings its own count.
inline void RValue_InitWords(RValue* v, uint32_t kindWord, int64_t payload, uint32_t flags = 0) {
  v->v64 = payload;
  v->flags = flags;
  v->kind = kindWord;
}

inline void RValue_CopyInit(RValue* dst, const RValue* src) {
  dst->kind = src->kind;
  dst->flags = src->flags;
  if (RValue_KindIsCounted(src->kind)) {
    RValue_CopyPayload(dst, src);
  } else {
    dst->v64 = src->v64;
  }
}
inline RValue* RValue_CopyConstruct(RValue* dst, const RValue* src) {
  RValue_CopyInit(dst, src);
  return dst;
}

// --- release ------------------------------------------------------------------
inline void RValue_FreeIfCounted(RValue* v) {
  if (RValue_KindIsCounted(v->kind)) RValue_Free(v);
}
inline void RValue_Destroy(RValue* v) { RValue_FreeIfCounted(v); }
void RValue_DestroyNoThrow(RValue* v) noexcept;
// Releases and leaves the value undefined (payload 0, flags 0): what holders do
// so that a second release cannot drop a second count.
inline void RValue_Clear(RValue* v) {
  if (RValue_KindIsCounted(v->kind)) RValue_Free(v);
  v->v64 = 0;
  v->flags = 0;
  v->kind = VALUE_UNDEFINED;
}

// --- setters: old counted value released, flags word unchanged -----------------
inline void RValue_SetReal(RValue* v, double d) { RValue_FreeIfCounted(v); v->val = d; v->kind = VALUE_REAL; }
inline void RValue_SetIntAsReal(RValue* v, int i) { RValue_FreeIfCounted(v); v->val = (double)i; v->kind = VALUE_REAL; }
inline void RValue_SetInt32(RValue* v, int32_t i) { RValue_FreeIfCounted(v); v->v64 = 0; v->v32 = i; v->kind = VALUE_INT32; }
inline void RValue_SetInt64(RValue* v, int64_t i) { RValue_FreeIfCounted(v); v->v64 = i; v->kind = VALUE_INT64; }
inline void RValue_SetBool(RValue* v, bool b) { RValue_FreeIfCounted(v); v->val = b ? 1.0 : 0.0; v->kind = VALUE_BOOL; }
inline void RValue_SetUndefined(RValue* v) { RValue_FreeIfCounted(v); v->v64 = 0; v->kind = VALUE_UNDEFINED; }
inline void RValue_SetPointer(RValue* v, void* p) { RValue_FreeIfCounted(v); v->ptr = p; v->kind = VALUE_PTR; }
// A reference to a value slot (RVALUE_FLAG_SLOT_REFERENCE).
inline void RValue_SetSlotReference(RValue* v, RValue* slot) {
  RValue_FreeIfCounted(v);
  v->ptr = slot;
  v->flags = RVALUE_FLAG_SLOT_REFERENCE;
  v->kind = VALUE_PTR;
}
// The slot a slot reference refers to, null for every other value.
inline RValue* RValue_SlotReferenced(const RValue* v) {
  if ((v->kind & KIND_MASK) != VALUE_PTR || !(v->flags & RVALUE_FLAG_SLOT_REFERENCE)) return nullptr;
  return (RValue*)v->ptr;
}
// The next three also clear the flags word, as a fresh value of theirs has none.
inline void RValue_SetNull(RValue* v) { RValue_FreeIfCounted(v); RValue_InitNull(v); }
inline void RValue_SetInstanceRef(RValue* v, int32_t id) { RValue_FreeIfCounted(v); RValue_InitInstanceRef(v, id); }
inline void RValue_SetObject(RValue* v, QXObjectBase* obj, QXObjectBase* holder = nullptr) {
  RValue_FreeIfCounted(v);
  RValue_InitObject(v, obj, holder);
}
RefString* RValue_SetStringCopy(RValue* v, const char* text);
void RValue_SetStringRecord(RValue* v, RefString* record);
// A new string of the n bytes, which hold no 0; record and text in one block.
RefString* RValue_SetStringN(RValue* v, const char* text, size_t n);
void RValue_SetStaticString(RValue* v, const char* text);
// Makes the value a string owning the memory-manager block text (length bytes).
void RValue_SetOwnedText(RValue* v, char* text, int length);

// --- assignment -----------------------------------------------------------------
RValue* RValue_AssignSlow(RValue* dst, const RValue* src);
inline RValue* RValue_Assign(RValue* dst, const RValue* src) {
  if (dst == src) return dst;
  if (!RValue_KindIsCounted(dst->kind) && !RValue_KindIsCounted(src->kind)) {
    dst->v64 = src->v64;
    dst->flags = src->flags;
    dst->kind = src->kind;
    return dst;
  }
  return RValue_AssignSlow(dst, src);
}

// --- typed slot read (the interpreter's typed stack) -----------------------------
const uint8_t* RValue_ReadTypedSlot(RValue* out, int typeCode, const uint8_t* slot);

// --- conversions (full rules with the value-text module; reals take the fast path) ---
double RValue_AsRealSlow(const RValue* v);
inline double RValue_AsReal(const RValue* v) {
  if ((v->kind & KIND_MASK) == VALUE_REAL) return v->val;
  return RValue_AsRealSlow(v);
}
int32_t RValue_AsInt32(const RValue* v);
int64_t RValue_AsInt64(const RValue* v);
bool RValue_AsBool(const RValue* v);

// RAII holder for a temporary value that must be released on every exit path.
struct RValueHolder {
  RValue v;
  RValueHolder() { RValue_InitUndefined(&v); }
  ~RValueHolder() { RValue_DestroyNoThrow(&v); }
  RValueHolder(const RValueHolder&) = delete;
  RValueHolder& operator=(const RValueHolder&) = delete;
  RValue* operator->() { return &v; }
  RValue* get() { return &v; }
};
