// The instance record: construction, the setters and their side effects, activation,
// the collector's operations, the pending lists and the instance-id table.
#include "Files/Object/Instance.h"

#include <cmath>

#include "Files/Code/GC.h"
#include "Files/Object/Object.h"
#include "Files/Object/InstanceServices.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Run/ChunkDispatch.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

InstanceState g_Instances;

struct InstanceIdTable : CHashMap<int32_t, CInstance*, HashMap_HashInt> {
  using CHashMap::CHashMap;
};

namespace {
constexpr float kPi = 3.1415927f;

// Values within 0.0001 of a whole number become that number, so that sums such as
// 0.99999994 do not drift; -0 is stored as 0.
inline float Snap(float v) {
  float r = std::nearbyint(v);
  if (std::fabs(v - r) < 0.0001f) return r + 0.0f;
  return v;
}

QXObjectBase* InstancePrototype() {
  if (g_Instances.prototype && g_Instances.prototypeRoot == g_Globals.rootContainer) return g_Instances.prototype;
  g_Instances.prototype = nullptr;
  if (!g_Globals.rootContainer) return nullptr;
  QXObjectBase* proto = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  proto->m_pClassName = "[[Instance]]";
  proto->m_getHook = g_pDefaultGetHook;
  GC_AddRoot(proto);
  g_Instances.prototype = proto;
  g_Instances.prototypeRoot = g_Globals.rootContainer;
  return proto;
}

uint32_t InstanceSlotCount() {
  return g_GameChunks.instanceCount > 0 ? (uint32_t)g_GameChunks.instanceCount : DEFAULT_SLOT_COUNT;
}
}  // namespace

// --- construction and the collector -----------------------------------------------------------

CInstance::CInstance(float px, float py, int newId, int objectIndex, bool addToObjectLists)
    : QXObjectBase(InstanceSlotCount(), VALUE_UNSET), m_creationStep(g_Instances.stageCounter) {
  m_kind = OBJECT_KIND_INSTANCE;  // before anything can make a slot: instances have inline ones
  for (int32_t& a : alarm) a = -1;
  // The other fields start at their declared defaults, which binding the object
  // leaves alone.
  SetObjectIndex(objectIndex, addToObjectLists);
  x = px;
  y = py;
  id = newId;
  xstart = xprevious = px;
  ystart = yprevious = py;
  UpdateSimpleDrawFlag();
  RegisterWithCollector(OBJECT_KIND_INSTANCE);
  if (QXObjectBase* proto = InstancePrototype()) SetPrototype(proto);
}

CInstance::~CInstance() {
  // An instance deleted without the collector (never registered with it) leaves
  // every list here; one the collector frees was unlinked on the game thread.
  if (!m_unlinked) Unlink();
  delete m_pPathState;
  m_pPathState = nullptr;
}

bool CInstance::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  if (m_pSequenceInstance) GCRemember(m_pSequenceInstance, false);
  return true;
}

void CInstance::Free(bool keepSmallMap) {
  QXObjectBase::Free(keepSmallMap);  // releases attached resources, then the slots
  delete this;
}

void CInstance::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

void CInstance::ClearWeakRefs() {
  Unlink();
  QXObjectBase::ClearWeakRefs();
}

void CInstance::Unlink() {
  Instance_RemoveFromPendingQueues(this);
  RemoveFromRTree();
  Instance_CollectListRemove(this);
  // While an object change is pending the instance still sits in the previous
  // object's lists, which must not keep a pointer to a freed instance.
  if (m_pPreviousObject) {
    m_pPreviousObject->RemoveInstance(this);
    m_pPreviousObject = nullptr;
  }
  if (m_pObject) {
    m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
  }
  // A list of a former ancestor (its child deleted or given another parent) may still
  // hold the instance: no list may keep a pointer to it once it goes.
  ObjectInstanceNodes_RemoveAll(this);
  m_unlinked = true;
}

// --- setters -----------------------------------------------------------------------------

void CInstance::MarkCollisionDirty() {
  if (!m_pObject) return;
  const bool relevant = (m_instFlags & INSTFLAG_SOLID) ||
                        (m_pObject->m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE));
  if (!relevant) return;
  Instance_QueueRefresh(this);
}

// CInstance::RemoveFromRTree lives with the index (SpatialIndex.cpp).

void CInstance::SetPosition(float newX, float newY) {
  if (!m_pSkeleton && newX == x && newY == y) return;
  x = newX;
  y = newY;
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::SetHspeed(float v) {
  if (v == hspeed) return;
  hspeed = v;
  UpdateSpeedDirection();
}

void CInstance::SetVspeed(float v) {
  if (v == vspeed) return;
  vspeed = v;
  UpdateSpeedDirection();
}

void CInstance::SetSpeed(float v) {
  if (v == speed) return;
  speed = v;
  UpdateVelocity();
}

void CInstance::SetDirection(float v) {
  float d = std::fmod(v, 360.0f);
  if (d < 0) d += 360.0f;
  direction = d;
  UpdateVelocity();
}

void CInstance::UpdateSpeedDirection() {
  const float h = hspeed, v = vspeed;
  float d;
  if (h == 0) {
    d = v > 0 ? 270.0f : v < 0 ? 90.0f : 0.0f;
  } else {
    float a = std::atan2(v, h) * 180.0f / kPi;
    d = a <= 0 ? -a : 360.0f - a;
  }
  direction = std::fmod(Snap(d), 360.0f);
  speed = Snap(std::sqrt(h * h + v * v));
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::UpdateVelocity() {
  const float t = direction * kPi / 180.0f;
  hspeed = Snap(std::cos(t) * speed);
  vspeed = Snap(-std::sin(t) * speed);
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::UpdateSimpleDrawFlag() {
  if (image_xscale == 1 && image_yscale == 1 && image_angle == 0 && image_blend == 0xFFFFFF && image_alpha == 1) {
    m_instFlags |= INSTFLAG_SIMPLE_DRAW;
  } else {
    m_instFlags &= ~INSTFLAG_SIMPLE_DRAW;
  }
}

namespace {
inline void SetTransform(CInstance* inst, float* field, float v) {
  if (v == *field) return;
  *field = v;
  inst->UpdateSimpleDrawFlag();
  inst->m_instFlags |= INSTFLAG_BBOX_DIRTY;
  inst->MarkCollisionDirty();
}
}  // namespace

void CInstance::SetImageAngle(float v) { SetTransform(this, &image_angle, v); }
void CInstance::SetImageXScale(float v) { SetTransform(this, &image_xscale, v); }
void CInstance::SetImageYScale(float v) { SetTransform(this, &image_yscale, v); }

void CInstance::SetMaskIndex(int v) {
  if (v == mask_index) return;
  mask_index = v;
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::SetSpriteIndex(int s) {
  if (s == sprite_index) return;
  m_cachedFrameCount = -1;
  sprite_index = s;
  // No skeleton sprites exist yet, so there is never a skeleton state to release or make.
  m_pSkeleton = nullptr;
  const int frames = GetSpriteFrameCount();
  if (std::trunc(image_index) >= (float)frames) image_index = 0;
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::SetObjectIndex(int o, bool addToLists) {
  object_index = o;
  if (m_pObject) {
    m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
  }
  if (o == -1) object_index = 0;
  Instance_IndexObjectChanged(this);
  CObject* obj = Object_FindByIndex(o);
  if (!obj) return;
  m_pObject = obj;
  if (addToLists) obj->AddInstance(this);
  mask_index = obj->m_mask;
  depth = (float)obj->m_depth;
  SetSolid((obj->m_flags & OBJECTFLAG_SOLID) != 0);
  m_instFlags = (obj->m_flags & OBJECTFLAG_VISIBLE) ? (m_instFlags | INSTFLAG_VISIBLE) : (m_instFlags & ~INSTFLAG_VISIBLE);
  m_instFlags = (obj->m_flags & OBJECTFLAG_PERSISTENT) ? (m_instFlags | INSTFLAG_PERSISTENT)
                                                        : (m_instFlags & ~INSTFLAG_PERSISTENT);
  SetSpriteIndex(obj->m_sprite);
  m_instFlags = (obj->m_flags & OBJECTFLAG_MANAGED) ? (m_instFlags | INSTFLAG_MANAGED) : (m_instFlags & ~INSTFLAG_MANAGED);
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::SetSolid(bool solid) {
  if (solid) {
    m_instFlags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
    MarkCollisionDirty();
    return;
  }
  m_instFlags &= ~INSTFLAG_SOLID;
  // Instances of objects that take part in collisions stay in the collision index,
  // and so does everything once a query has asked for all instances.
  const bool collides = m_pObject && (m_pObject->m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE));
  if (!g_Instances.collisionAllInstancesMode && !collides) RemoveFromRTree();
}

void CInstance::SetAlarm(int i, int v) {
  if ((unsigned)i < (unsigned)INSTANCE_ALARM_COUNT) alarm[i] = v;
}

int CInstance::GetAlarm(int i) const { return (unsigned)i < (unsigned)INSTANCE_ALARM_COUNT ? alarm[i] : -1; }

CInstancePathState* CInstance::PathState() {
  if (!m_pPathState) m_pPathState = new CInstancePathState();
  return m_pPathState;
}

namespace {
inline float Clamp01(float p) { return p < 0 ? 0.0f : p > 1 ? 1.0f : p; }
}  // namespace

void CInstance::SetPathPosition(float p) { PathState()->path_position = Clamp01(p); }
void CInstance::SetPathPositionPrevious(float p) { PathState()->path_positionprevious = Clamp01(p); }

// --- activation ----------------------------------------------------------------------------

namespace {
inline void NoteFlagChange(uint32_t before, uint32_t after) {
  if (before != after) g_Instances.activeListDirty = g_Instances.deactivatedListDirty = true;
}
}  // namespace

void CInstance::Activate() {
  const uint32_t before = m_instFlags;
  if (m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) InstanceArray_Append(&g_Instances.pendingActivation, this);
  if (m_instFlags & INSTFLAG_DEACTIVATED) MarkCollisionDirty();
  m_instFlags &= ~INSTFLAG_DEACTIVATED;
  NoteFlagChange(before, m_instFlags);
}

void CInstance::Deactivate() {
  const uint32_t before = m_instFlags;
  if (!(m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST)) InstanceArray_Append(&g_Instances.pendingActivation, this);
  m_instFlags |= INSTFLAG_DEACTIVATED;
  NoteFlagChange(before, m_instFlags);
}

void CInstance::SetDeactivated(bool deactivated) {
  const uint32_t before = m_instFlags;
  if (!deactivated && (m_instFlags & INSTFLAG_DEACTIVATED)) MarkCollisionDirty();
  if (deactivated) {
    m_instFlags |= INSTFLAG_DEACTIVATED;
  } else {
    m_instFlags &= ~INSTFLAG_DEACTIVATED;
  }
  NoteFlagChange(before, m_instFlags);
}

// --- pending lists -----------------------------------------------------------------------------

void InstanceArray_Append(InstanceArray* a, CInstance* inst) {
  if (a->count == a->capacity) {
    a->capacity = a->capacity ? a->capacity * 2 : 32;
    a->items = (CInstance**)MemRealloc_CodeMain(a->items, sizeof(CInstance*) * (size_t)a->capacity);
  }
  a->items[a->count++] = inst;
}

bool InstanceArray_Contains(const InstanceArray* a, CInstance* inst) {
  for (int i = 0; i < a->count; ++i) {
    if (a->items[i] == inst) return true;
  }
  return false;
}

void InstanceArray_Remove(InstanceArray* a, CInstance* inst) {
  int kept = 0;
  for (int i = 0; i < a->count; ++i) {
    if (a->items[i] != inst) a->items[kept++] = a->items[i];
  }
  a->count = kept;
}

void InstanceArray_Free(InstanceArray* a) {
  MemFree(a->items);
  *a = InstanceArray{};
}

void Instance_ListForRemoval(CInstance* inst) {
  if (inst->m_removalListed) return;
  inst->m_removalListed = true;
  InstanceArray_Append(&g_Instances.pendingRemoval, inst);
}

void Instance_MarkDestroyed(CInstance* inst) {
  inst->m_instFlags |= INSTFLAG_DESTROYED;
  ++g_Instances.destroyedCount;
  Instance_ListForRemoval(inst);
}

void Instance_RemoveFromPendingQueues(CInstance* inst) {
  if (inst->m_removalListed) {
    inst->m_removalListed = false;
    InstanceArray_Remove(&g_Instances.pendingRemoval, inst);
  }
  InstanceArray_Remove(&g_Instances.pendingActivation, inst);
  InstanceArray_Remove(&g_Instances.pendingDepth, inst);
  InstanceArray_Remove(&g_Instances.pendingObjectChange, inst);
}

void Instance_ApplyPendingObjectChanges() {
  // Relinking performs no events, so the list cannot grow while it is walked.
  for (int i = 0; i < g_Instances.pendingObjectChange.count; ++i) {
    CInstance* inst = g_Instances.pendingObjectChange.items[i];
    inst->RelinkAfterChange();
    inst->m_instFlags &= ~INSTFLAG_CHANGE_PENDING;
  }
  g_Instances.pendingObjectChange.count = 0;
}

// --- the id table ----------------------------------------------------------------------------

CInstance* CInstance_FindById(int id) {
  if (!g_Instances.idTable) return nullptr;
  CInstance** found = g_Instances.idTable->Find(id);
  return found ? *found : nullptr;
}

void Instance_AddToIdTable(CInstance* inst) {
  if (!g_Instances.idTable) g_Instances.idTable = new InstanceIdTable(64);
  if (!g_Instances.idTable->Contains(inst->id)) ++g_Instances.idCount;
  g_Instances.idTable->Insert(inst->id, inst);
}

void Instance_RemoveFromIdTable(CInstance* inst) {
  if (!g_Instances.idTable) return;
  CInstance** found = g_Instances.idTable->Find(inst->id);
  if (found && *found == inst) {
    g_Instances.idTable->Delete(inst->id);
    --g_Instances.idCount;
  }
}

int Instance_IdTableCount() { return g_Instances.idCount; }

void Instance_ForgetPrototype() {
  g_Instances.prototype = nullptr;
  g_Instances.prototypeRoot = nullptr;
}

void Instance_ResetGlobals() {
  InstanceState& S = g_Instances;
  InstanceArray_Free(&S.pendingActivation);
  InstanceArray_Free(&S.pendingDepth);
  InstanceArray_Free(&S.pendingObjectChange);
  InstanceArray_Free(&S.pendingRemoval);
  delete S.idTable;
  S = InstanceState{};
}
