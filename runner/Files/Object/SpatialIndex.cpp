// The room's instance index: which instances stand in the R-tree, moving them when
// their boxes change, the refresh list that defers box work until a query or the
// collision step needs it, and the collision-check list.
#include <cmath>

#include "Files/Object/Event.h"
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

inline bool OnList(const InstanceStack& list, const CInstance* inst) { return inst->*list.slot >= 0; }

void ListUnlink(InstanceStack& list, CInstance* inst) {
  int32_t& at = inst->*list.slot;
  if (at < 0) return;
  list.items[at] = nullptr;
  at = -1;
  if (--list.count == 0) list.size = 0;
}

// Closes up the holes, order kept.
void CloseUp(InstanceStack& list) {
  int32_t n = 0;
  for (int32_t i = 0; i < list.size; ++i) {
    if (CInstance* inst = list.items[i]) {
      list.items[n] = inst;
      inst->*list.slot = n++;
    }
  }
  list.size = n;
}

void PushHead(InstanceStack& list, CInstance* inst) {
  if (list.size == list.capacity) {
    // A quarter of holes or more: closing up makes the room; else the array doubles.
    if (list.count <= list.size - list.size / 4 && list.size > 0) {
      CloseUp(list);
    } else {
      list.capacity = list.capacity < 64 ? 64 : list.capacity * 2;
      list.items = (CInstance**)MemRealloc_CodeMain(list.items, sizeof(CInstance*) * (size_t)list.capacity);
    }
  }
  list.items[list.size] = inst;
  inst->*list.slot = list.size++;
  ++list.count;
}

// The newest instance on the list; the holes above it go.
inline CInstance* Head(InstanceStack& list) {
  while (list.size > 0 && !list.items[list.size - 1]) --list.size;
  return list.size > 0 ? list.items[list.size - 1] : nullptr;
}

inline CInstance* Ahead(const InstanceStack& list, int distance) {
  const int32_t at = list.size - 1 - distance;
  return at >= 0 && distance >= 0 ? list.items[at] : nullptr;
}

void Clear(InstanceStack& list) {
  for (int32_t i = 0; i < list.size; ++i) {
    if (CInstance* inst = list.items[i]) inst->*list.slot = -1;
  }
  list.size = 0;
  list.count = 0;
}

void FreeList(InstanceStack& list) {
  Clear(list);
  MemFree(list.items);
  list.items = nullptr;
  list.capacity = 0;
}

inline bool FiniteBox(const InstanceBox& b) {
  return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

// std::fmin and std::fmax, NaN and all, without the library call they compile to.
inline float MinF(float a, float b) { return (a < b || b != b) ? a : b; }
inline float MaxF(float a, float b) { return (a > b || b != b) ? a : b; }

inline RTreeRect RectOf(const InstanceBox& b) {
  return RTreeRect{{MinF(b.left, b.right), MinF(b.top, b.bottom)}, {MaxF(b.left, b.right), MaxF(b.top, b.bottom)}};
}
inline RTreeRect Rect(const InstanceBox& b) { return RTreeRect{{b.left, b.top}, {b.right, b.bottom}}; }
inline InstanceBox Box(const RTreeRect& r) { return InstanceBox{r.min[0], r.min[1], r.max[0], r.max[1]}; }

inline bool Inside(const RTreeRect& r, const InstanceBox& outer) {
  return r.min[0] >= outer.left && r.min[1] >= outer.top && r.max[0] <= outer.right && r.max[1] <= outer.bottom;
}

// Inclusive on every side, as the tree's own test.
inline bool Overlap(const RTreeRect& a, const InstanceBox& b) {
  return !(a.min[0] > b.right || b.left > a.max[0] || a.min[1] > b.bottom || b.top > a.max[1]);
}

// The entry's box: the box widened by a margin that grows with its size (a quarter of
// its larger side, 1 to 16 pixels), and stretched by eight steps of the velocity (at
// most 256 pixels) in the direction of motion, so that an instance moving in a line
// keeps its entry for about eight steps. (Two steps left a quarter of 10,000 bullets
// re-entering the tree every step; beyond eight the wider entries cost the searches
// more than the fewer moves save.)
InstanceBox EntryBox(const RTreeRect& r, const CInstance* inst) {
  constexpr float kSteps = 8, kMaxStretch = 256;
  const float side = MaxF(r.max[0] - r.min[0], r.max[1] - r.min[1]);
  const float margin = MinF(16.0f, MaxF(1.0f, side * 0.25f));
  float dx = inst->hspeed * kSteps, dy = inst->vspeed * kSteps;
  dx = std::isfinite(dx) ? MaxF(-kMaxStretch, MinF(kMaxStretch, dx)) : 0.0f;
  dy = std::isfinite(dy) ? MaxF(-kMaxStretch, MinF(kMaxStretch, dy)) : 0.0f;
  InstanceBox e{r.min[0] - margin + MinF(dx, 0.0f), r.min[1] - margin + MinF(dy, 0.0f),
                r.max[0] + margin + MaxF(dx, 0.0f), r.max[1] + margin + MaxF(dy, 0.0f)};
  // Far from the origin the margin may vanish in rounding: the box itself is enough.
  if (!FiniteBox(e)) e = Box(r);
  return e;
}

// Takes the instance out of the tree wherever it stands: from the leaf the tree last
// put it in, under its entry's box, under the given box, under the root's cover (a box
// that went stale), or found by a walk of every leaf.
void RemoveFromTree(CInstance* inst, const InstanceBox& box) {
  if (!g_SpatialIndex.tree->RemoveAt(inst->m_indexLeaf, inst)) return;
  if (!g_SpatialIndex.tree->Remove(Rect(inst->m_indexEntry), inst)) return;
  if (!g_SpatialIndex.tree->Remove(RectOf(box), inst)) return;
  if (!g_SpatialIndex.tree->Remove(g_SpatialIndex.tree->NodeCover(g_SpatialIndex.tree->Root()), inst)) return;
  RTreeRect stored;
  if (g_SpatialIndex.tree->FindByScan(inst, &stored)) g_SpatialIndex.tree->Remove(stored, inst);
}
}  // namespace

namespace {
void NoteLeaf(CInstance* inst, RTree::Node* leaf) { inst->m_indexLeaf = leaf; }

RTree* NewTree() {
  RTree* tree = new RTree(kNodesPerBlock);
  tree->SetLeafHook(NoteLeaf);
  return tree;
}
}  // namespace

RTree* Instance_GetRTree() { return g_SpatialIndex.tree; }

RTree* Instance_EnsureRTree() {
  if (!g_SpatialIndex.tree) g_SpatialIndex.tree = NewTree();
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
  const RTreeRect exact = RectOf(box);
  inst->m_indexBox = Box(exact);
  inst->m_indexEntry = EntryBox(exact, inst);
  Instance_EnsureRTree()->Insert(Rect(inst->m_indexEntry), inst, Instance_CollisionGroup(inst->object_index));
  inst->m_instFlags |= INSTFLAG_IN_COLLISION_TREE;
}

namespace {
struct FilteredSearch {
  RTreeRect rect;
  RTree::Callback callback;
  void* context;
  int reported;
};

bool PassExact(CInstance* inst, void* c) {
  FilteredSearch* s = static_cast<FilteredSearch*>(c);
  if (!Overlap(s->rect, inst->m_indexBox)) return true;
  ++s->reported;
  return !s->callback || s->callback(inst, s->context);
}

struct FilteredSegment {
  float segment[4];
  RTree::Callback callback;
  void* context;
  int reported;
};

bool PassExactSegment(CInstance* inst, void* c) {
  FilteredSegment* s = static_cast<FilteredSegment*>(c);
  if (!RTree::SegmentMeets(s->segment, Rect(inst->m_indexBox))) return true;
  ++s->reported;
  return !s->callback || s->callback(inst, s->context);
}
}  // namespace

int Instance_SearchIndex(const RTree* tree, const RTreeRect& rect, RTree::Callback callback, void* context) {
  if (!tree) return 0;
  FilteredSearch s{rect, callback, context, 0};
  tree->Search(rect, PassExact, &s);
  return s.reported;
}

int Instance_SearchIndexGroups(const RTree* tree, const RTreeRect& rect, uint64_t groups, RTree::Callback callback,
                               void* context) {
  if (!tree) return 0;
  FilteredSearch s{rect, callback, context, 0};
  tree->SearchGroups(rect, groups, PassExact, &s);
  return s.reported;
}

namespace {
// Every object's partner groups from the Collision events as they stand: an object
// with a handler against another pairs with it, and the other with it.
void ComputePartnerGroups() {
  const int n = g_Objects.count;
  if (n > g_SpatialIndex.partnerGroupCount) {
    g_SpatialIndex.partnerGroups =
        (uint64_t*)MemRealloc_CodeMain(g_SpatialIndex.partnerGroups, sizeof(uint64_t) * (size_t)n);
    g_SpatialIndex.partnerGroupCount = n;
  }
  for (int i = 0; i < g_SpatialIndex.partnerGroupCount; ++i) g_SpatialIndex.partnerGroups[i] = 0;
  for (int i = 0; i < n; ++i) {
    CObject* obj = Object_FindByIndex(i);
    if (!obj) continue;
    obj->m_events.ForEach([i](int64_t key, CEvent*) {
      if (EventKey_Type(key) != EVENT_COLLISION) return;
      const int other = EventKey_Subtype(key);
      g_SpatialIndex.partnerGroups[i] |= Instance_CollisionGroup(other);
      if (other >= 0 && other < g_SpatialIndex.partnerGroupCount) {
        g_SpatialIndex.partnerGroups[other] |= Instance_CollisionGroup(i);
      }
    });
  }
  g_SpatialIndex.partnerGroupsValid = true;
}
}  // namespace

uint64_t Instance_CollisionPartnerGroups(int objectIndex) {
  if (!g_SpatialIndex.partnerGroupsValid) ComputePartnerGroups();
  // An object the table does not know: no pruning.
  if (objectIndex < 0 || objectIndex >= g_SpatialIndex.partnerGroupCount) return ~0ull;
  return g_SpatialIndex.partnerGroups[objectIndex];
}

void Instance_CollisionRelationsChanged() { g_SpatialIndex.partnerGroupsValid = false; }

void Instance_IndexObjectChanged(CInstance* inst) {
  if (!g_SpatialIndex.tree || !(inst->m_instFlags & INSTFLAG_IN_COLLISION_TREE)) return;
  // The old group stays on the branches until the entry moves: a wider mask only
  // costs a look.
  g_SpatialIndex.tree->AddGroups(Rect(inst->m_indexEntry), inst, Instance_CollisionGroup(inst->object_index));
}

bool Instance_IndexBoxes(const CInstance* inst, RTreeRect* exact, RTreeRect* entry) {
  *exact = Rect(inst->m_indexBox);
  *entry = Rect(inst->m_indexEntry);
  return Inside(*exact, inst->m_indexEntry);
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
    // Still inside its entry's box: only the exact box the searches test changes.
    const InstanceBox box = BBox();
    if (FiniteBox(box)) {
      const RTreeRect exact = RectOf(box);
      if (Inside(exact, m_indexEntry)) {
        m_indexBox = Box(exact);
        return;
      }
    }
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
  InstanceStack& list = g_SpatialIndex.refreshList;
  // Already the head (moved twice in a row): moving it there again changes nothing.
  if (inst->m_refreshSlot < 0 || inst->m_refreshSlot != list.size - 1) {
    ListUnlink(list, inst);
    PushHead(list, inst);
  }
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
  while (CInstance* inst = Head(g_SpatialIndex.refreshList)) {
    ListUnlink(g_SpatialIndex.refreshList, inst);
    if (inst->IsActive()) inst->Compute_BoundingBox(true);
  }
}

void Instance_RebuildRTree(bool resetCollidable) {
  delete g_SpatialIndex.tree;
  g_SpatialIndex.tree = NewTree();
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
  g_SpatialIndex.tree = NewTree();
  Clear(g_SpatialIndex.refreshList);
  Clear(g_SpatialIndex.checkList);
}

void RTree_Free() {
  delete g_SpatialIndex.tree;
  FreeList(g_SpatialIndex.refreshList);
  FreeList(g_SpatialIndex.checkList);
  MemFree(g_SpatialIndex.pairs.items);
  MemFree(g_SpatialIndex.partnerGroups);
  State_Renew(&g_SpatialIndex);
}

int RTree_SearchSegment(float x0, float y0, float x1, float y1, RTree::Callback callback, void* context) {
  if (!g_SpatialIndex.tree) return 0;
  FilteredSegment s{{x0, y0, x1, y1}, callback, context, 0};
  g_SpatialIndex.tree->SearchSegment(x0, y0, x1, y1, PassExactSegment, &s);
  return s.reported;
}

// --- the collision step's use of the lists -------------------------------------------------------
CInstance* Instance_RefreshListHead() { return Head(g_SpatialIndex.refreshList); }
CInstance* Instance_CollisionCheckListHead() { return Head(g_SpatialIndex.checkList); }
CInstance* Instance_RefreshListAhead(int distance) { return Ahead(g_SpatialIndex.refreshList, distance); }
CInstance* Instance_CollisionCheckListAhead(int distance) { return Ahead(g_SpatialIndex.checkList, distance); }
CInstance* Instance_CollisionCheckListNext(const CInstance* inst) {
  const InstanceStack& list = g_SpatialIndex.checkList;
  for (int32_t at = inst->*list.slot - 1; at >= 0 && at < list.size; --at) {
    if (list.items[at]) return list.items[at];
  }
  return nullptr;
}
void Instance_UnlinkFromRefreshList(CInstance* inst) { ListUnlink(g_SpatialIndex.refreshList, inst); }
void Instance_UnlinkFromCollisionCheckList(CInstance* inst) { ListUnlink(g_SpatialIndex.checkList, inst); }
void Instance_EmptyCollisionCheckList() { Clear(g_SpatialIndex.checkList); }
void Instance_PushCollisionCheck(CInstance* inst) {
  if (!OnList(g_SpatialIndex.checkList, inst)) PushHead(g_SpatialIndex.checkList, inst);
}
