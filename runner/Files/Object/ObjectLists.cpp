// Per-event object lists and the collision pair set.
#include "Files/Object/ObjectLists.h"

#include "Files/Code/Console.h"
#include "Files/Object/Event.h"
#include "Files/Object/Object.h"
#include "Files/Run/GameFile.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"
#include "Platform/StateReset.h"
#include "Platform/Timing.h"

ObjectListState g_ObjectLists;

namespace {
// Subtypes built per type, 0 to the bound; -1: the type is not built. Collision
// events go to the pair set instead; Clean Up events are never walked by a stage.
constexpr int kBound[OBJECT_LIST_TYPES] = {0, 0, 12, 16, -1, 128, 128, 128, 77, 128, 128, -1, -1, 128, 0};

}  // namespace

// 64-bit keys, hashed as the event maps hash theirs.
struct ObjectPairSet : CHashMap<int64_t, uint8_t, EventKey_Hash> {
  using CHashMap::CHashMap;
};

namespace {

// The header's option word asks for pairs of every collision event (bit 57).
constexpr uint64_t kOptionCollisionPairs = 1ull << 57;

void Append(int cell, int objectIndex) {
  ObjectListItems& items = g_ObjectLists.items[cell];
  int& count = g_ObjectLists.count[cell];
  if (count >= items.capacity) {
    items.items = (int*)MemRealloc_CodeMain(items.items, sizeof(int) * (size_t)(count + 5));
    items.capacity += 5;
  }
  items.items[count++] = objectIndex;
}
}  // namespace

int ObjectList_Bound(int type) { return type >= 0 && type < OBJECT_LIST_TYPES ? kBound[type] : -1; }

void CreateObjectLists() {
  for (int type = 0; type < OBJECT_LIST_TYPES; ++type) {
    if (type == 11 || type == EVENT_CLEANUP) continue;
    for (int s = 0; s < OBJECT_LIST_SUBTYPES; ++s) g_ObjectLists.count[type * OBJECT_LIST_SUBTYPES + s] = 0;
  }
  // Objects in ascending order, so every cell lists its objects in ascending order.
  for (int j = 0; j < g_Objects.count; ++j) {
    CObject* obj = Object_FindByIndex(j);
    if (!obj) continue;
    obj->m_events.ForEach([j](int64_t key, CEvent*) {
      const int type = EventKey_Type(key), subtype = EventKey_Subtype(key);
      if (type < 0 || type >= OBJECT_LIST_TYPES || subtype < 0 || subtype > kBound[type]) return;
      Append(type * OBJECT_LIST_SUBTYPES + subtype, j);
    });
  }
  CreateColPairs();
}

void CreateColPairs() {
  const int64_t start = Timing_Time();
  bool pairMode = (g_GameFile.featureMask & kOptionCollisionPairs) != 0 || g_Objects.anyManaged;
  for (int i = 0; i < g_Objects.count && !pairMode; ++i) {
    CObject* obj = Object_FindByIndex(i);
    if (obj && obj->m_physics.enabled) pairMode = true;
  }
  if (!g_ObjectLists.pairs) g_ObjectLists.pairs = new ObjectPairSet(64);
  g_ObjectLists.pairs->Reset(64);  // rebuilt whole: pairs of removed handlers must not stay
  int collisionObjects = 0;
  for (int i = 0; i < g_Objects.count; ++i) {
    CObject* obj = Object_FindByIndex(i);
    if (!obj) continue;
    bool any = false;
    obj->m_events.ForEach([&](int64_t key, CEvent*) {
      if (EventKey_Type(key) != EVENT_COLLISION) return;
      any = true;
      obj->m_flags |= OBJECTFLAG_COLLISION_PAIR;
      const int otherIndex = EventKey_Subtype(key);
      CObject* other = Object_FindByIndex(otherIndex);
      if (!other) return;
      other->m_flags |= OBJECTFLAG_COLLISION_PAIR;
      if (pairMode) g_ObjectLists.pairs->Insert((int64_t)CollisionPair_Key(i, otherIndex), 1);
    });
    if (pairMode && any) ++collisionObjects;
  }
  const int64_t micros = Timing_Time() - start;
  Console_DebugPrintf(
      "CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d final size "
      "%d\n",
      (double)(micros / 1000) / 1000.0, (long long)micros, g_Objects.count, 0, collisionObjects, 0, g_ObjectLists.pairs->Count());
}

void FreeObjectLists() {
  for (ObjectListItems& items : g_ObjectLists.items) MemFree(items.items);
  delete g_ObjectLists.pairs;
  State_Renew(&g_ObjectLists);
}

bool CollisionPairs_Contains(int a, int b) {
  return g_ObjectLists.pairs && g_ObjectLists.pairs->Contains((int64_t)CollisionPair_Key(a, b));
}

int CollisionPairs_Count() { return g_ObjectLists.pairs ? g_ObjectLists.pairs->Count() : 0; }
