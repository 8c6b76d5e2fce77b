// The room's instance index: which instances stand in the R-tree, moving them when
// their boxes change, the refresh list that defers box work until a query or the
// collision step needs it, and the collision-check list.
#include <cmath>

#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"
#include "Platform/StateReset.h"

const uint32_t g_RTreeExclusionMask =
    INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_IN_COLLISION_TREE | INSTFLAG_DESTROY_DEFERRED;

SpatialIndexState g_SpatialIndex;

namespace {
constexpr int kNodesPerBlock = 1024;

inline bool OnList(const InstanceLinkList& list, const CInstance* inst) { return (inst->*list.link).list == &list; }

void ListUnlink(InstanceLinkList& list, CInstance* inst) {
  CInstanceLink& l = inst->*list.link;
  if (l.list != &list) return;
  if (l.prev) {
    (l.prev->*list.link).next = l.next;
  } else {
    list.head = l.next;
  }
  if (l.next) {
    (l.next->*list.link).prev = l.prev;
  } else {
    list.tail = l.prev;
  }
  l = CInstanceLink{};
  --list.count;
}

void PushHead(InstanceLinkList& list, CInstance* inst) {
  CInstanceLink& l = inst->*list.link;
  l.prev = nullptr;
  l.next = list.head;
  l.list = &list;
  if (list.head) {
    (list.head->*list.link).prev = inst;
  } else {
    list.tail = inst;
  }
  list.head = inst;
  ++list.count;
}

void Clear(InstanceLinkList& list) {
  while (list.head) ListUnlink(list, list.head);
}

inline bool FiniteBox(const InstanceBox& b) {
  return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

inline RTreeRect RectOf(const InstanceBox& b) {
  return RTreeRect{{std::fmin(b.left, b.right), std::fmin(b.top, b.bottom)},
                   {std::fmax(b.left, b.right), std::fmax(b.top, b.bottom)}};
}

// Takes the instance out of the tree wherever it stands: under the given box, under
// the root's cover (a box that went stale), or found by a walk of every leaf.
void RemoveFromTree(CInstance* inst, const InstanceBox& box) {
  if (!g_SpatialIndex.tree->Remove(RectOf(box), inst)) return;
  if (!g_SpatialIndex.tree->Remove(g_SpatialIndex.tree->NodeCover(g_SpatialIndex.tree->Root()), inst)) return;
  RTreeRect stored;
  if (g_SpatialIndex.tree->FindByScan(inst, &stored)) g_SpatialIndex.tree->Remove(stored, inst);
}
}  // namespace

RTree* Instance_GetRTree() { return g_SpatialIndex.tree; }

RTree* Instance_EnsureRTree() {
  if (!g_SpatialIndex.tree) g_SpatialIndex.tree = new RTree(kNodesPerBlock);
  return g_SpatialIndex.tree;
}

bool Instance_BelongsInRTree(const CInstance* inst) {
  const CObject* obj = inst->m_pObject;
  if (!obj || !(obj->m_flags & OBJECTFLAG_MAY_COLLIDE)) return false;
  return g_Instances.collisionAllInstancesMode || (obj->m_flags & (OBJECTFLAG_COLLIDABLE | OBJECTFLAG_COLLISION_PAIR)) ||
         (inst->m_instFlags & INSTFLAG_SOLID);
}

void Instance_InsertIntoRTree(CInstance* inst) {
  const InstanceBox box = inst->BBox();
  // A NaN or infinite box cannot be found again by its rectangle: it stays out.
  if (!FiniteBox(box)) {
    inst->m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
    return;
  }
  Instance_EnsureRTree()->Insert(RectOf(box), inst);
  inst->m_instFlags |= INSTFLAG_IN_COLLISION_TREE;
}

void CInstance::UpdateRTree(const InstanceBox& oldBox) {
  if (!(m_instFlags & INSTFLAG_IN_COLLISION_TREE) && !IsActive()) return;
  if (!Instance_BelongsInRTree(this)) return;
  RTree* tree = Instance_EnsureRTree();
  if (tree->Searching()) {
    // A query's shape test refreshed a box: the tree must not change under the
    // search, so the move waits on the refresh list.
    ListUnlink(g_SpatialIndex.refreshList, this);
    PushHead(g_SpatialIndex.refreshList, this);
    m_instFlags |= INSTFLAG_BBOX_DIRTY;
    return;
  }
  if (m_instFlags & INSTFLAG_IN_COLLISION_TREE) {
    RemoveFromTree(this, oldBox);
    m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
  }
  Instance_InsertIntoRTree(this);
}

void CInstance::RemoveFromRTree() {
  if (g_SpatialIndex.tree && (m_instFlags & INSTFLAG_IN_COLLISION_TREE)) RemoveFromTree(this, BBox());
  m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
  ListUnlink(g_SpatialIndex.refreshList, this);
  ListUnlink(g_SpatialIndex.checkList, this);
}

void CInstance::QueueCollisionCheck() {
  if (!m_pObject || !(m_pObject->m_flags & OBJECTFLAG_COLLISION_PAIR)) return;
  if (!OnList(g_SpatialIndex.checkList, this)) PushHead(g_SpatialIndex.checkList, this);
}

void Instance_QueueRefresh(CInstance* inst) {
  ListUnlink(g_SpatialIndex.refreshList, inst);
  PushHead(g_SpatialIndex.refreshList, inst);
  inst->QueueCollisionCheck();
}

bool Instance_OnRefreshList(const CInstance* inst) { return OnList(g_SpatialIndex.refreshList, inst); }
bool Instance_OnCollisionCheckList(const CInstance* inst) { return OnList(g_SpatialIndex.checkList, inst); }
int Instance_RefreshListCount() { return g_SpatialIndex.refreshList.count; }
int Instance_CollisionCheckListCount() { return g_SpatialIndex.checkList.count; }

void Instance_AddToRTree(CInstance* inst) {
  Instance_EnsureRTree();
  inst->Compute_BoundingBox(true);
  inst->QueueCollisionCheck();
}

void Instance_FlushRefreshList() {
  while (CInstance* inst = g_SpatialIndex.refreshList.head) {
    ListUnlink(g_SpatialIndex.refreshList, inst);
    if (inst->IsActive()) inst->Compute_BoundingBox(true);
  }
}

void Instance_RebuildRTree(bool resetCollidable) {
  delete g_SpatialIndex.tree;
  g_SpatialIndex.tree = new RTree(kNodesPerBlock);
  CRoom* room = g_Room.current;
  if (!room) return;
  if (resetCollidable) {
    // Objects become collidable again as queries ask for them.
    for (int i = 0; i < g_Objects.count; ++i) {
      if (CObject* obj = Object_FindByIndex(i)) obj->m_flags &= ~OBJECTFLAG_COLLIDABLE;
    }
    g_Instances.collisionAllInstancesMode = false;
  }
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
    inst->m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
    inst->m_instFlags |= INSTFLAG_BBOX_DIRTY;
    const CObject* obj = inst->m_pObject;
    const bool relevant = (inst->m_instFlags & INSTFLAG_SOLID) ||
                          (obj && (obj->m_flags & (OBJECTFLAG_COLLIDABLE | OBJECTFLAG_COLLISION_PAIR)));
    if (relevant) Instance_QueueRefresh(inst);
    if (!(inst->m_instFlags & g_RTreeExclusionMask) && obj && (obj->m_flags & OBJECTFLAG_MAY_COLLIDE)) {
      inst->Compute_BoundingBox(true);
    }
  }
  for (CInstance* inst = room->m_deactivated.head; inst; inst = inst->m_pRoomNext) {
    inst->m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
  }
}

void RTree_Reset() {
  delete g_SpatialIndex.tree;
  g_SpatialIndex.tree = new RTree(kNodesPerBlock);
  Clear(g_SpatialIndex.refreshList);
  Clear(g_SpatialIndex.checkList);
}

void RTree_Free() {
  delete g_SpatialIndex.tree;
  Clear(g_SpatialIndex.refreshList);
  Clear(g_SpatialIndex.checkList);
  MemFree(g_SpatialIndex.pairs.items);
  State_Renew(&g_SpatialIndex);
}

int RTree_SearchSegment(float x0, float y0, float x1, float y1, RTree::Callback callback, void* context) {
  if (!g_SpatialIndex.tree) return 0;
  return g_SpatialIndex.tree->SearchSegment(x0, y0, x1, y1, callback, context);
}

// --- the collision step's use of the lists -------------------------------------------------------
CInstance* Instance_RefreshListHead() { return g_SpatialIndex.refreshList.head; }
CInstance* Instance_CollisionCheckListHead() { return g_SpatialIndex.checkList.head; }
void Instance_UnlinkFromRefreshList(CInstance* inst) { ListUnlink(g_SpatialIndex.refreshList, inst); }
void Instance_UnlinkFromCollisionCheckList(CInstance* inst) { ListUnlink(g_SpatialIndex.checkList, inst); }
void Instance_EmptyCollisionCheckList() { Clear(g_SpatialIndex.checkList); }
void Instance_PushCollisionCheck(CInstance* inst) {
  if (!OnList(g_SpatialIndex.checkList, inst)) PushHead(g_SpatialIndex.checkList, inst);
}
