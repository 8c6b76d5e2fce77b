// The query cores behind the collision, place and proximity built-ins, and the
// candidate filters that the index's searches hand every instance they meet.
#include "Files/Object/CollisionQueries.h"

#include <algorithm>
#include <cfloat>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Room/Room.h"

CollisionQueryState g_CollisionQuery;

namespace {
inline bool IsInstance(const QXObjectBase* obj) { return obj && obj->m_kind == OBJECT_KIND_INSTANCE; }

bool TargetMatches(const CInstance* c, int target) {
  if (target == TARGET_ALL) return true;
  if (target >= INSTANCE_ID_BASE) return c->id == target;
  if (target < 0) Console_DebugPrintf("not sure if this should happen\n");
  return c->object_index == target || Object_IsChildOf(c->m_pObject, target);
}

// A gathering query's hit: a pointer value holding the instance.
void AddHit(IQueryList* list, CInstance* c) {
  RValue v;
  RValue_InitPointer(&v, c);
  list->Add(v);
}

// Without a list the first hit ends the search; with one every hit is collected.
bool Hit(CInstance* c) {
  if (IQueryList* list = g_CollisionQuery.list) {
    AddHit(list, c);
    return true;
  }
  g_CollisionQuery.result = c;
  return false;
}

inline bool Excluded(const CInstance* c) {
  return (c->m_instFlags & INSTFLAG_INACTIVE_MASK) || c->m_kind != OBJECT_KIND_INSTANCE;
}

void BeginQuery(int target, IQueryList* list) {
  g_CollisionQuery.target = target;
  g_CollisionQuery.result = nullptr;
  g_CollisionQuery.list = list;
}

CInstance* EndQuery() {
  CInstance* found = g_CollisionQuery.list ? nullptr : g_CollisionQuery.result;
  g_CollisionQuery.list = nullptr;
  return found;
}

inline RTreeRect RectBetween(float x1, float y1, float x2, float y2) {
  return RTreeRect{{std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)}};
}

// An instance joining the index for a query: not when excluded or without a mask.
void InsertForQuery(CInstance* inst) {
  if (inst->m_instFlags & g_RTreeExclusionMask) return;
  SpriteCollisionInfo info;
  if (!Sprite_CollisionInfo(inst->MaskSprite(), &info)) return;
  Instance_EnsureRTree();
  if (inst->m_instFlags & INSTFLAG_BBOX_DIRTY) inst->Compute_BoundingBox(false);
  Instance_InsertIntoRTree(inst);
}

// The direct walk over a target's instances: the room's active list for all, one
// instance for an id, the object's instances (descendants included) otherwise.
template <typename Test>
CInstance* WalkDirect(int target, const QXObjectBase* self, bool notMe, IQueryList* list, Test test) {
  auto consider = [&](CInstance* c, CInstance** found) {
    if (!c->IsActive() || (notMe && c == self) || !test(c)) return true;
    if (list) {
      AddHit(list, c);
      return true;
    }
    *found = c;
    return false;
  };
  CInstance* found = nullptr;
  if (target == TARGET_ALL) {
    if (!g_Room.current) return nullptr;
    for (CInstance* c = g_Room.current->m_active.head; c;) {
      CInstance* next = c->m_pRoomNext;
      if (!consider(c, &found)) break;
      c = next;
    }
  } else if (target >= INSTANCE_ID_BASE) {
    if (CInstance* c = CInstance_FindById(target)) consider(c, &found);
  } else if (CObject* obj = target >= 0 ? Object_FindByIndex(target) : nullptr) {
    for (CObjectInstanceNode* n = obj->m_allInstances.first; n;) {
      CObjectInstanceNode* next = n->next;
      if (!consider(n->inst, &found)) break;
      n = next;
    }
  }
  return list ? nullptr : found;
}
}  // namespace

// --- candidate filters ------------------------------------------------------------------------

bool Collision_LineFilter(CInstance* c, void* context) {
  const CollisionLineQuery* q = static_cast<const CollisionLineQuery*>(context);
  if (Excluded(c) || !TargetMatches(c, g_CollisionQuery.target)) return true;
  if (q->notMe && c == q->self) return true;
  if (!c->Collision_Line(q->x1, q->y1, q->x2, q->y2, q->precise)) return true;
  return Hit(c);
}

bool Collision_RectangleFilter(CInstance* c, void* context) {
  const CollisionRectangleQuery* q = static_cast<const CollisionRectangleQuery*>(context);
  if (Excluded(c) || !TargetMatches(c, g_CollisionQuery.target)) return true;
  if (q->notMe && c == q->self) return true;
  if (!c->Collision_Rectangle((float)q->x1, (float)q->y1, (float)q->x2, (float)q->y2, q->precise)) return true;
  return Hit(c);
}

bool Collision_InstancePlaceFilter(CInstance* c, void* context) {
  CInstance* self = static_cast<CInstance*>(context);
  if (c == self || Excluded(c) || !TargetMatches(c, g_CollisionQuery.target)) return true;
  if (!c->Collision_Instance(self, false)) return true;
  return Hit(c);
}

bool Collision_PlaceEmptyFilter(CInstance* c, void* context) {
  CInstance* self = static_cast<CInstance*>(context);
  if (Excluded(c) || c->id == self->id || !TargetMatches(c, g_CollisionQuery.target)) return true;
  if (!c->Collision_Instance(self, false)) return true;
  g_CollisionQuery.isFree = false;
  return false;
}

bool Collision_PlaceFreeFilter(CInstance* c, void* context) {
  CInstance* self = static_cast<CInstance*>(context);
  if (Excluded(c) || c->id == self->id || !(c->m_instFlags & INSTFLAG_SOLID)) return true;
  if (!c->Collision_Instance(self, false)) return true;
  g_CollisionQuery.isFree = false;
  return false;
}

// --- preparing the index ----------------------------------------------------------------------

QueryRoute Instance_PrepareQuery(int target, CObject** outObject) {
  CObject* obj = target >= 0 ? Object_FindByIndex(target) : nullptr;
  if (outObject) *outObject = obj;
  if (target >= INSTANCE_ID_BASE) return QUERY_DIRECT;
  constexpr uint32_t kInIndex = OBJECTFLAG_COLLIDABLE | OBJECTFLAG_COLLISION_PAIR;
  if (target == TARGET_ALL) {
    if (!g_Instances.collisionAllInstancesMode) {
      g_Instances.collisionAllInstancesMode = true;
      for (int i = 0; i < g_Objects.count; ++i) {
        CObject* o = Object_FindByIndex(i);
        if (!o || (o->m_flags & kInIndex)) continue;
        o->m_flags |= OBJECTFLAG_COLLIDABLE;
        for (CObjectInstanceNode* n = o->m_instances.first; n; n = n->next) InsertForQuery(n->inst);
      }
    }
    return QUERY_TREE;
  }
  if (!obj || obj->m_allInstances.count == 0) return QUERY_NOTHING;
  const RTree* tree = Instance_GetRTree();
  if (tree && obj->m_allInstances.count < tree->RootLevel()) return QUERY_DIRECT;
  if ((obj->m_flags & kInIndex) || g_Instances.collisionAllInstancesMode) return QUERY_TREE;
  obj->MarkCollidable();
  for (CObjectInstanceNode* n = obj->m_allInstances.first; n; n = n->next) InsertForQuery(n->inst);
  return QUERY_TREE;
}

// --- shape queries -----------------------------------------------------------------------------

CInstance* CInstance::CollisionPointQuery(QXObjectBase* self, float x, float y, int target, bool precise,
                                          bool notMe, IQueryList* list) {
  return WalkDirect(target, self, notMe, list, [&](CInstance* c) { return c->Collision_Point(x, y, precise); });
}

CInstance* CInstance::CollisionCircleQuery(QXObjectBase* self, float x1, float y1, float x2, float y2, int target,
                                           bool precise, bool notMe, IQueryList* list) {
  return WalkDirect(target, self, notMe, list,
                    [&](CInstance* c) { return c->Collision_Ellipse(x1, y1, x2, y2, precise); });
}

CInstance* CInstance::CollisionRectangleQuery(QXObjectBase* self, float x1, float y1, float x2, float y2, int target,
                                              bool precise, bool notMe, IQueryList* list) {
  const QueryRoute route = Instance_PrepareQuery(target, nullptr);
  if (route == QUERY_NOTHING) return nullptr;
  if (route == QUERY_DIRECT) {
    return WalkDirect(target, self, notMe, list,
                      [&](CInstance* c) { return c->Collision_Rectangle(x1, y1, x2, y2, precise); });
  }
  Instance_FlushRefreshList();
  if (notMe && IsInstance(self) && static_cast<CInstance*>(self)->id == target) return nullptr;
  RTree* tree = Instance_GetRTree();
  if (!tree) return nullptr;
  BeginQuery(target, list);
  ::CollisionRectangleQuery q{x1, y1, x2, y2, precise, notMe, self};
  Instance_SearchIndex(tree, RectBetween(x1, y1, x2, y2), Collision_RectangleFilter, &q);
  return EndQuery();
}

CInstance* CInstance::CollisionLineQuery(QXObjectBase* self, float x1, float y1, float x2, float y2, int target,
                                         bool precise, bool notMe, IQueryList* list) {
  const QueryRoute route = Instance_PrepareQuery(target, nullptr);
  if (route == QUERY_NOTHING) return nullptr;
  if (route == QUERY_DIRECT) {
    return WalkDirect(target, self, notMe, list,
                      [&](CInstance* c) { return c->Collision_Line(x1, y1, x2, y2, precise); });
  }
  Instance_FlushRefreshList();
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  BeginQuery(target, list);
  ::CollisionLineQuery q{self, x1, y1, x2, y2, precise, notMe};
  RTree_SearchSegment(x1, y1, x2, y2, Collision_LineFilter, &q);
  return EndQuery();
}

// --- place tests ---------------------------------------------------------------------------------

CInstance* CInstance::InstancePlace(QXObjectBase* selfObj, float x, float y, int target, IQueryList* list) {
  if (!IsInstance(selfObj)) {
    ReportRuntimeError("current self is not an instance");
    return nullptr;
  }
  CInstance* self = static_cast<CInstance*>(selfObj);
  CObject* obj = nullptr;
  const QueryRoute route = Instance_PrepareQuery(target, &obj);
  if (route == QUERY_NOTHING) return nullptr;
  const float oldX = self->x, oldY = self->y;
  if (route == QUERY_TREE) {
    Instance_FlushRefreshList();
    self->UpdateBBox(true);
    const InstanceBox saved = self->BBox();
    // The probe moves the box only: the index keeps self where it stands.
    self->SetPosition(x, y);
    self->Compute_BoundingBox(false);
    BeginQuery(target, list);
    if (RTree* tree = Instance_GetRTree()) {
      const InstanceBox b = self->BBox();
      Instance_SearchIndex(tree, RectBetween(b.left, b.top, b.right, b.bottom), Collision_InstancePlaceFilter, self);
    }
    self->SetPosition(oldX, oldY);
    self->bbox_left = saved.left;
    self->bbox_top = saved.top;
    self->bbox_right = saved.right;
    self->bbox_bottom = saved.bottom;
    return EndQuery();
  }
  self->SetPosition(x, y);
  CInstance* found = nullptr;
  auto meets = [&](CInstance* c) { return c->IsActive() && c->Collision_Instance(self, true); };
  if (target >= INSTANCE_ID_BASE) {
    CInstance* c = CInstance_FindById(target);
    if (c && meets(c)) {
      found = c;
      if (list) AddHit(list, c);
    }
  } else if (obj) {
    for (CObjectInstanceNode* n = obj->m_allInstances.first; n; n = n->next) {
      if (!meets(n->inst)) continue;
      if (!list) {
        found = n->inst;
        break;
      }
      AddHit(list, n->inst);
    }
  }
  self->SetPosition(oldX, oldY);
  return list ? nullptr : found;
}

bool CInstance::PlaceMeeting(QXObjectBase* self, float x, float y, int target) {
  return InstancePlace(self, x, y, target, nullptr) != nullptr;
}

bool CInstance::PlaceEmpty(QXObjectBase* selfObj, float x, float y, int target) {
  if (!g_Room.current) return true;
  if (!IsInstance(selfObj)) {
    ReportRuntimeError("current self is not an instance");
    return true;
  }
  CInstance* self = static_cast<CInstance*>(selfObj);
  CObject* obj = nullptr;
  const QueryRoute route = Instance_PrepareQuery(target, &obj);
  const float oldX = self->x, oldY = self->y;
  bool isFree = true;
  if (route == QUERY_TREE) {
    Instance_FlushRefreshList();
    self->SetPosition(x, y);
    self->Compute_BoundingBox(true);
    if (RTree* tree = Instance_GetRTree()) {
      g_CollisionQuery.target = target;
      g_CollisionQuery.list = nullptr;
      g_CollisionQuery.isFree = true;
      const InstanceBox b = self->BBox();
      tree->Search(RectBetween(b.left, b.top, b.right, b.bottom), Collision_PlaceEmptyFilter, self);
      isFree = g_CollisionQuery.isFree;
    }
    self->SetPosition(oldX, oldY);
    return isFree;
  }
  self->SetPosition(x, y);
  if (target == TARGET_ALL) {
    for (CInstance* c = g_Room.current->m_active.head; c && isFree; c = c->m_pRoomNext) {
      if (c->Collision_Instance(self, true)) isFree = false;
    }
  } else if (target >= INSTANCE_ID_BASE) {
    CInstance* c = CInstance_FindById(target);
    if (c && c->IsActive() && c->Collision_Instance(self, true)) isFree = false;
  } else if (obj) {
    for (CObjectInstanceNode* n = obj->m_allInstances.first; n && isFree; n = n->next) {
      if (n->inst->Collision_Instance(self, true)) isFree = false;
    }
  }
  self->SetPosition(oldX, oldY);
  return isFree;
}

bool CInstance::PlaceFree(QXObjectBase* selfObj, float x, float y) {
  if (!IsInstance(selfObj)) {
    ReportRuntimeError("current self is not an instance");
    return true;
  }
  CInstance* self = static_cast<CInstance*>(selfObj);
  Instance_FlushRefreshList();
  const float oldX = self->x, oldY = self->y;
  self->SetPosition(x, y);
  self->Compute_BoundingBox(true);
  bool isFree = true;
  if (RTree* tree = Instance_GetRTree()) {
    g_CollisionQuery.list = nullptr;
    g_CollisionQuery.isFree = true;
    const InstanceBox b = self->BBox();
    tree->Search(RectBetween(b.left, b.top, b.right, b.bottom), Collision_PlaceFreeFilter, self);
    isFree = g_CollisionQuery.isFree;
  }
  self->SetPosition(oldX, oldY);
  return isFree;
}

// --- position and proximity -----------------------------------------------------------------------

CInstance* Instance_Position(float x, float y, int target, IQueryList* list) {
  return WalkDirect(target, nullptr, false, list, [&](CInstance* c) { return c->Collision_Point(x, y, true); });
}

bool Instance_PositionMeeting(float x, float y, int target) { return Instance_Position(x, y, target, nullptr) != nullptr; }

namespace {
// Walks the active instances of -3 or of an object; the closer (nearest) or farther
// (furthest) squared distance must be strictly better to win.
CInstance* Closest(float x, float y, int target, bool nearest) {
  CInstance* best = nullptr;
  float bestDistance = nearest ? FLT_MAX : -1.0f;
  auto consider = [&](CInstance* c) {
    if (!c->IsActive()) return;
    const float dx = c->x - x, dy = c->y - y;
    const float d = dx * dx + dy * dy;
    if (nearest ? d < bestDistance : d > bestDistance) {
      best = c;
      bestDistance = d;
    }
  };
  if (target == TARGET_ALL) {
    if (!g_Room.current) return nullptr;
    for (CInstance* c = g_Room.current->m_active.head; c; c = c->m_pRoomNext) consider(c);
  } else if (CObject* obj = (target >= 0 && target < INSTANCE_ID_BASE) ? Object_FindByIndex(target) : nullptr) {
    for (CObjectInstanceNode* n = obj->m_allInstances.first; n; n = n->next) consider(n->inst);
  }
  return best;
}
}  // namespace

CInstance* Instance_Nearest(float x, float y, int target) { return Closest(x, y, target, true); }
CInstance* Instance_Furthest(float x, float y, int target) { return Closest(x, y, target, false); }

int Instance_Number(int target) {
  if (target == TARGET_ALL) {
    if (!g_Room.current) return 0;
    int n = 0;
    for (CInstance* c = g_Room.current->m_active.head; c; c = c->m_pRoomNext) n += c->IsActive() ? 1 : 0;
    return n;
  }
  if (target >= INSTANCE_ID_BASE) {
    CInstance* c = CInstance_FindById(target);
    return c && c->IsActive() ? 1 : 0;
  }
  CObject* obj = target >= 0 ? Object_FindByIndex(target) : nullptr;
  if (!obj) return 0;
  int n = 0;
  // An instance still on the room's deactivated list is counted below, when it was
  // reactivated this stage, and not here as well.
  for (CObjectInstanceNode* node = obj->m_allInstances.first; node; node = node->next) {
    const CInstance* c = node->inst;
    if (c->IsActive() && !(c->m_instFlags & (INSTFLAG_CHANGE_PENDING | INSTFLAG_ON_DEACTIVATED_LIST))) ++n;
  }
  for (int i = 0; i < g_Instances.pendingObjectChange.count; ++i) {
    const CInstance* c = g_Instances.pendingObjectChange.items[i];
    if (c->IsActive() && TargetMatches(c, target)) ++n;
  }
  for (int i = 0; i < g_Instances.pendingActivation.count; ++i) {
    const CInstance* c = g_Instances.pendingActivation.items[i];
    if ((c->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) && c->IsActive() && TargetMatches(c, target)) ++n;
  }
  return n;
}
