// The collision step: bring the changed boxes into the index, let every instance on
// the collision-check list find its partners once, then perform the Collision events
// of the pairs that really collide.
#include <initializer_list>
#include <utility>

#include "Files/Code/Error.h"
#include "Files/Object/Event.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Object/WalkLookahead.h"
#include "Platform/MemoryManager.h"


namespace {
void AppendPair(CInstance* a, CInstance* b) {
  if (g_SpatialIndex.pairs.count == g_SpatialIndex.pairs.capacity) {
    g_SpatialIndex.pairs.capacity = g_SpatialIndex.pairs.capacity < 32 ? 32 : g_SpatialIndex.pairs.capacity * 2;
    g_SpatialIndex.pairs.items = (CollisionPair*)MemRealloc_CodeMain(g_SpatialIndex.pairs.items, sizeof(CollisionPair) * (size_t)g_SpatialIndex.pairs.capacity);
  }
  g_SpatialIndex.pairs.items[g_SpatialIndex.pairs.count++] = CollisionPair{a, b};
}

struct SearchContext {
  CInstance* self;
};

bool FindPartners(CInstance* u, void* context) {
  CInstance* d = static_cast<SearchContext*>(context)->self;
  ++g_SpatialIndex.boxesTested;
  if (u == d || u->m_collisionStamp == g_SpatialIndex.collisionStamp) return true;
  CObject* dObj = d->m_pObject;
  CObject* uObj = u->m_pObject;
  if (!dObj || !uObj) return true;
  if (dObj->HasEvent(EVENT_COLLISION, u->object_index) || uObj->HasEvent(EVENT_COLLISION, d->object_index)) {
    AppendPair(d, u);
  }
  return true;
}

// Animated precise masks change shape without moving: they look again next step.
bool StaysOnCheckList(CInstance* d) {
  if (!(d->m_instFlags & INSTFLAG_PRECISE_COLLISION)) return false;
  SpriteCollisionInfo info;
  return Sprite_CollisionInfo(d->MaskSprite(), &info) && info.frameCount > 1;
}

// The lists are walked from arrays: the records some places ahead are asked for while
// the walk works on the current one (the lines of the flags and position, of the
// object and list places, and of the box and index entry).
constexpr int kLookahead = 16;
inline void PrefetchForCollision(const CInstance* inst) {
  if (!inst) return;
  PrefetchLine(&inst->m_instFlags);
  PrefetchLine(&inst->m_pObject);
  PrefetchLine(&inst->bbox_left);
}

// The partners one instance found come in the order of their ids (creation order),
// not in the order the index's shape gives them: the events an instance gets from
// several partners in one step do not depend on how the index is laid out.
void SortPartners(int first) {
  CollisionPair* p = g_SpatialIndex.pairs.items;
  for (int i = first + 1; i < g_SpatialIndex.pairs.count; ++i) {
    for (int j = i; j > first && p[j - 1].other->id > p[j].other->id; --j) std::swap(p[j - 1], p[j]);
  }
}

void MoveBack(CInstance* inst) {
  inst->SetPosition(inst->xprevious, inst->yprevious);
  if (CInstancePathState* p = inst->m_pPathState) p->path_position = p->path_positionprevious;
}
}  // namespace

void Step_Collisions() {
  g_SpatialIndex.pairs.count = 0;
  InstanceArray aside;
  if (RTree* tree = Instance_GetRTree()) {
    while (CInstance* inst = Instance_RefreshListHead()) {
      PrefetchForCollision(Instance_RefreshListAhead(kLookahead));
      Instance_UnlinkFromRefreshList(inst);
      if (inst->IsActive()) inst->Compute_BoundingBox(true);
    }
    while (CInstance* d = Instance_CollisionCheckListHead()) {
      PrefetchForCollision(Instance_CollisionCheckListAhead(kLookahead));
      Instance_UnlinkFromCollisionCheckList(d);
      if (!d->IsActive()) continue;
      const InstanceBox b = d->BBox();
      SearchContext context{d};
      // Only subtrees holding an object d may collide with: the pairs are those of
      // the whole search.
      const uint64_t partners = d->m_pObject ? Instance_CollisionPartnerGroups(d->object_index) : 0;
      if (partners) {
        const int first = g_SpatialIndex.pairs.count;
        Instance_SearchIndexGroups(tree, RTreeRect{{b.left, b.top}, {b.right, b.bottom}}, partners, FindPartners,
                                   &context);
        if (g_SpatialIndex.pairs.count - first > 1) SortPartners(first);
      }
      if (StaysOnCheckList(d)) InstanceArray_Append(&aside, d);
      d->m_collisionStamp = g_SpatialIndex.collisionStamp;
    }
  }
  ++g_SpatialIndex.collisionStamp;
  g_SpatialIndex.boxesTested = 0;
  g_SpatialIndex.collisionEventCount = 0;
  Instance_EmptyCollisionCheckList();
  for (int i = 0; i < aside.count; ++i) Instance_PushCollisionCheck(aside.items[i]);
  InstanceArray_Free(&aside);
  for (int i = 0; i < g_SpatialIndex.pairs.count; ++i) Perform_CollisionEvent(g_SpatialIndex.pairs.items[i]);
}

void Perform_CollisionEvent(const CollisionPair& pair) {
  CInstance* d = pair.inst;
  CInstance* u = pair.other;
  if (!d->Collision_Instance(u, false)) return;
  if ((d->m_instFlags | u->m_instFlags) & INSTFLAG_DEACTIVATED) return;
  ++g_SpatialIndex.collisionEventCount;
  u->QueueCollisionCheck();
  const bool solid = ((d->m_instFlags | u->m_instFlags) & INSTFLAG_SOLID) != 0;
  if (solid) {
    MoveBack(d);
    MoveBack(u);
  }
  Perform_Event(d, u, EVENT_COLLISION, u->object_index);
  Perform_Event(u, d, EVENT_COLLISION, d->object_index);
  if (solid) {
    for (CInstance* inst : {d, u}) {
      inst->FollowPath();
      inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
    }
    if (d->Collision_Instance(u, true)) {
      MoveBack(d);
      MoveBack(u);
    }
  }
}
