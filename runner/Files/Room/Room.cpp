// The room's instance lists: making instances inside the room, linking them into
// every table, moving them between the active and deactivated lists, and removing
// destroyed ones.
#include "Files/Room/Room.h"

#include <initializer_list>

#include "Files/Code/GC.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Platform/MemoryManager.h"

CRoom* g_pCurrentRoom = nullptr;
int32_t g_LastInstanceId = INSTANCE_ID_BASE;
int32_t g_LastTileId = 10000000;

void Room_SetLastIds(uint32_t lastInstanceId, uint32_t lastTileId) {
  g_LastInstanceId = (int32_t)lastInstanceId;
  g_LastTileId = (int32_t)lastTileId;
}

namespace {
void ListAppend(CRoomInstanceList& list, CInstance* inst) {
  inst->m_pRoomNext = nullptr;
  inst->m_pRoomPrev = list.tail;
  if (list.tail) {
    list.tail->m_pRoomNext = inst;
  } else {
    list.head = inst;
  }
  list.tail = inst;
  ++list.count;
}

void ListRemove(CRoomInstanceList& list, CInstance* inst) {
  if (inst->m_pRoomPrev) {
    inst->m_pRoomPrev->m_pRoomNext = inst->m_pRoomNext;
  } else if (list.head == inst) {
    list.head = inst->m_pRoomNext;
  } else {
    return;  // not on this list
  }
  if (inst->m_pRoomNext) {
    inst->m_pRoomNext->m_pRoomPrev = inst->m_pRoomPrev;
  } else {
    list.tail = inst->m_pRoomPrev;
  }
  inst->m_pRoomNext = inst->m_pRoomPrev = nullptr;
  --list.count;
}
}  // namespace

CRoom::~CRoom() {
  while (m_active.head) RemoveInstance(m_active.head);
  while (m_deactivated.head) RemoveInstance(m_deactivated.head);
  if (g_pCurrentRoom == this) g_pCurrentRoom = nullptr;
}

CInstance* CRoom::CreateInstance(float x, float y, int objectIndex) {
  CInstance* inst = new CInstance(x, y, ++g_LastInstanceId, objectIndex, true);
  AddInstance(inst);
  return inst;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int depth, int objectIndex) {
  CInstance* inst = new CInstance(x, y, ++g_LastInstanceId, objectIndex, true);
  inst->depth = (float)depth;
  AddInstance(inst);
  return inst;
}

void CRoom::AddInstance(CInstance* inst) {
  if (g_GCEnabled) GC_AddRoot(inst);
  Link(inst);
  Instance_AddToIdTable(inst);
  // An object whose ancestor takes part in collisions does too.
  if (CObject* own = inst->m_pObject) {
    for (CObject* o = own; o; o = o->m_pParent) {
      if (o->m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE)) {
        own->m_flags |= OBJECTFLAG_COLLIDABLE;
        break;
      }
    }
  }
  Instance_AddToRTree(inst);
  if (g_InstanceCollisionHooks.insert) g_InstanceCollisionHooks.insert(inst);
}

void CRoom::Link(CInstance* inst) {
  inst->m_instFlags &= ~INSTFLAG_ON_DEACTIVATED_LIST;
  ListAppend(m_active, inst);
}

void CRoom::RemoveInstance(CInstance* inst) {
  if (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) {
    ListRemove(m_deactivated, inst);
  } else {
    ListRemove(m_active, inst);
  }
  Instance_RemoveFromIdTable(inst);
  inst->Unlink();
  if ((inst->m_instFlags & INSTFLAG_DESTROYED) && g_DestroyedInstanceCount > 0) --g_DestroyedInstanceCount;
  if (inst->m_gcIndex >= 0) {
    ObjectContainer_Remove(inst);
  } else {
    delete inst;
  }
}

void CRoom::RemoveDeadInstances() {
  for (CRoomInstanceList* list : {&m_active, &m_deactivated}) {
    for (CInstance* inst = list->head; inst;) {
      CInstance* next = inst->m_pRoomNext;
      if (inst->m_instFlags & INSTFLAG_DESTROYED) RemoveInstance(inst);
      inst = next;
    }
  }
}

void CRoom::ApplyPendingActivations() {
  for (int i = 0; i < g_PendingActivation.count; ++i) {
    CInstance* inst = g_PendingActivation.items[i];
    const bool deactivated = (inst->m_instFlags & INSTFLAG_DEACTIVATED) != 0;
    const bool onDeactivatedList = (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) != 0;
    if (deactivated && !onDeactivatedList) {
      ListRemove(m_active, inst);
      ListAppend(m_deactivated, inst);
      inst->m_instFlags |= INSTFLAG_ON_DEACTIVATED_LIST;
    } else if (!deactivated && onDeactivatedList) {
      ListRemove(m_deactivated, inst);
      ListAppend(m_active, inst);
      inst->m_instFlags &= ~INSTFLAG_ON_DEACTIVATED_LIST;
    }
  }
  g_PendingActivation.count = 0;
}

// --- the room table and the room order ---------------------------------------------------------

int32_t g_CurrentRoomIndex = -1;

namespace {
CRoom** s_rooms = nullptr;
int s_roomCount = 0;
int s_roomCapacity = 0;

int32_t* s_order = nullptr;
int s_orderCount = 0;

int OrderPosition(int room) {
  for (int i = 0; i < s_orderCount; ++i) {
    if (s_order[i] == room) return i;
  }
  return -1;
}
}  // namespace

int Room_Add(CRoom* room) {
  if (s_roomCount == s_roomCapacity) {
    s_roomCapacity = s_roomCapacity ? s_roomCapacity * 2 : 16;
    s_rooms = (CRoom**)MemRealloc_CodeMain(s_rooms, sizeof(CRoom*) * (size_t)s_roomCapacity);
  }
  s_rooms[s_roomCount] = room;
  return s_roomCount++;
}

int Room_Number() { return s_roomCount; }

bool Room_Exists(int index) { return Room_Data(index) != nullptr; }

CRoom* Room_Data(int index) {
  if (index < 0 || index >= s_roomCount) return nullptr;
  return s_rooms[index];
}

void Room_DeleteAll() {
  for (int i = 0; i < s_roomCount; ++i) delete s_rooms[i];
  MemFree(s_rooms);
  s_rooms = nullptr;
  s_roomCount = s_roomCapacity = 0;
}

void Room_SetOrder(const int32_t* rooms, int count) {
  MemFree(s_order);
  s_order = nullptr;
  s_orderCount = 0;
  if (!rooms || count <= 0) return;
  s_order = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)count);
  for (int i = 0; i < count; ++i) s_order[i] = rooms[i];
  s_orderCount = count;
}

int Room_First() { return s_orderCount > 0 ? s_order[0] : -1; }

int Room_Last() { return s_orderCount > 0 ? s_order[s_orderCount - 1] : -1; }

int Room_Next(int room) {
  if (s_orderCount < 2) return -1;
  const int i = OrderPosition(room);
  return i >= 0 && i + 1 < s_orderCount ? s_order[i + 1] : -1;
}

int Room_Previous(int room) {
  if (s_orderCount < 2) return -1;
  const int i = OrderPosition(room);
  return i > 0 ? s_order[i - 1] : -1;
}
