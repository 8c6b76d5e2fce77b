#pragma once
// Per-event object lists: for each event (type, subtype) the indices of the objects
// that handle it, inherited handlers included, in ascending order. A stage walks
// only the instances of these objects, so its cost follows the handling instances.
// The same pass marks the objects of collision events and, where the game needs it,
// builds the set of object pairs joined by a collision event.
#include <cstdint>

constexpr int OBJECT_LIST_TYPES = 15;
constexpr int OBJECT_LIST_SUBTYPES = 256;
constexpr int OBJECT_LIST_CELLS = OBJECT_LIST_TYPES * OBJECT_LIST_SUBTYPES;

struct ObjectListItems {
  int capacity = 0;
  int* items = nullptr;
  bool operator==(const ObjectListItems&) const = default;
};
struct ObjectPairSet;

struct ObjectListState {
  // Cell (type, subtype) is at type * 256 + subtype in both arrays.
  int count[OBJECT_LIST_CELLS] = {};
  ObjectListItems items[OBJECT_LIST_CELLS] = {};
  // The collision pair set; null until built.
  ObjectPairSet* pairs = nullptr;
  bool operator==(const ObjectListState&) const = default;
};
extern ObjectListState g_ObjectLists;

// Highest subtype built for a type (-1: none).
int ObjectList_Bound(int type);
inline int ObjectList_Count(int type, int subtype) {
  if (type < 0 || type >= OBJECT_LIST_TYPES || subtype < 0 || subtype >= OBJECT_LIST_SUBTYPES) return 0;
  return g_ObjectLists.count[type * OBJECT_LIST_SUBTYPES + subtype];
}
inline const int* ObjectList_Items(int type, int subtype) {
  return g_ObjectLists.items[type * OBJECT_LIST_SUBTYPES + subtype].items;
}

// Rebuilds every list, then runs CreateColPairs (game start, object_event_clear,
// object_set_parent).
void CreateObjectLists();
void CreateColPairs();
// Frees the item arrays and the pair set: the start values (runner shutdown).
void FreeObjectLists();

// The collision pair set: one key per unordered pair, (larger << 32) | smaller.
inline uint64_t CollisionPair_Key(int a, int b) {
  uint32_t lo = (uint32_t)(a < b ? a : b), hi = (uint32_t)(a < b ? b : a);
  return ((uint64_t)hi << 32) | lo;
}
bool CollisionPairs_Contains(int a, int b);
int CollisionPairs_Count();
