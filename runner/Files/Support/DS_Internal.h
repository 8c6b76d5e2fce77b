#pragma once
// What the container modules share: storing values with the collector proxy, the
// nested destroy cascade, the comparison of stored values and a safe sort.
#include "Files/Support/Support_Data_Structures.h"

inline bool DS_IsCollectable(const RValue* v) {
  const uint32_t k = v->kind & KIND_MASK;
  return k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR;
}

// The container's proxy, made when missing; null while the collector has no root
// container to keep it in.
DS_GCProxy* DS_EnsureProxy(DS_GCProxy** proxy, int32_t kind, void* container);
// The container lets go of its proxy; the collector frees it later.
void DS_ReleaseProxy(DS_GCProxy** proxy);
// Gives the destination a proxy when the source has one (container copies).
inline void DS_InheritProxy(DS_GCProxy** proxy, const DS_GCProxy* sourceProxy, int32_t kind, void* container) {
  if (sourceProxy && !*proxy) DS_EnsureProxy(proxy, kind, container);
}

// Stores a copy of src (kind word whole, marks included) over the valid value in dst.
// A collected value makes the proxy first and is copied with it as the write-barrier
// parent; other values never touch the collector, so other threads may store them.
void DS_Assign(RValue* dst, const RValue* src, DS_GCProxy** proxy, int32_t kind, void* container);
// The same into raw storage.
void DS_CopyInit(RValue* dst, const RValue* src, DS_GCProxy** proxy, int32_t kind, void* container);

// A copy handed to a script: marks cleared.
inline void DS_CopyOut(RValue* result, const RValue* stored) {
  RValue_Assign(result, stored);
  RValue_SetKindMarks(result, 0);
}

// The cascade for one stored value: a marked number naming an existing map (list) that
// is not being cleared or destroyed already is destroyed in turn.
void DS_DestroyMarked(const RValue* value);

// Comparison with the container precision; arrays compare without errors.
int DS_Compare(const RValue* a, const RValue* b);
inline bool DS_Equal(const RValue* a, const RValue* b) { return DS_Compare(a, b) == 0; }

// Orders positions 0 .. n - 1 by before(i, j) (true when element i must come before j).
// A merge sort: it never reads outside its arrays whatever the comparison answers, and
// an error thrown by a comparison leaves the caller's elements untouched.
typedef bool (*DS_Before)(const void* context, int32_t i, int32_t j);
void DS_SortPositions(int32_t* order, int32_t n, DS_Before before, const void* context);

// Moves elements into the order a sort produced (order[k] = old position of new k).
void DS_Permute(RValue* elements, const int32_t* order, int32_t n);

// Value storage: n raw slots of the real 0.
RValue* DS_AllocValues(int64_t n);
// Resizes value storage from oldCount to newCount slots; the new ones hold the real 0.
RValue* DS_ReallocValues(RValue* values, int64_t oldCount, int64_t newCount);
// Releases count values and frees the block.
void DS_FreeValues(RValue* values, int64_t count);

// Writes a container text: the stream's hexadecimal form as a new memory-manager text.
char* DS_StreamText(CStream* stream);

// After a read: every collected value now held by the container gets the proxy as its
// write-barrier parent (the values were read before the container took them).
void DS_AdoptCollectables(const RValue* values, int64_t count, DS_GCProxy** proxy, int32_t kind, void* container);

// A stream over a container text, positioned after its version word. False, with the
// stream left empty, for a version outside first .. first + 2.
bool DS_OpenText(CStream* stream, const char* text, int firstVersion, int* version);

// "Data structure with index does not exist." through the runtime error operation.
void DS_ReportMissing();
// Storage blocks of more values than this are refused (positions and sizes that
// scripts pass grow lists, stacks and queues).
constexpr int64_t DS_MAX_ELEMENTS = int64_t(1) << 26;
