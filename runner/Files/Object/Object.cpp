// Objects: the record, the object table, the "OBJT" reader, parents with the
// inheritance of handlers and the expansion of collision events, and the per-object
// instance lists.
#include "Files/Object/Object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

ObjectTableState g_Objects;

namespace {
constexpr int kBuckets = 512;  // the table's walk order is by index & 511, then index
constexpr int kMaxParentIndex = 99999;

void EnsureCapacity(int n) {
  if (n <= g_Objects.capacity) return;
  int capacity = g_Objects.capacity ? g_Objects.capacity : 64;
  while (capacity < n) capacity *= 2;
  g_Objects.objects = (CObject**)MemRealloc_CodeMain(g_Objects.objects, sizeof(CObject*) * (size_t)capacity);
  for (int i = g_Objects.capacity; i < capacity; ++i) g_Objects.objects[i] = nullptr;
  g_Objects.capacity = capacity;
}

void FreeAllObjects() {
  // Inherited entries point at handlers of other objects: drop them while every
  // handler still exists, then each object deletes its own.
  for (int i = 0; i < g_Objects.capacity; ++i) {
    if (g_Objects.objects[i]) g_Objects.objects[i]->RemoveInheritedEvents();
  }
  for (int i = 0; i < g_Objects.capacity; ++i) delete g_Objects.objects[i];
  MemFree(g_Objects.objects);
  g_Objects = ObjectTableState{};
}

const char* ObjectNameForErrors(int index) { return Object_GetName(index); }
}  // namespace

// --- instance lists -------------------------------------------------------------------------

void CObjectInstanceList::Append(CInstance* inst) {
  CObjectInstanceNode* node = new CObjectInstanceNode{nullptr, last, inst, this, nullptr, -1};
  node->slot = lookahead.Append(node, inst, [](const void* record, int32_t index) {
    static_cast<CObjectInstanceNode*>(const_cast<void*>(record))->slot = index;
  });
  if (last) {
    last->next = node;
  } else {
    first = node;
  }
  last = node;
  ++count;
  // At the end of the chain: of two nodes of one list, the chain finds the older first,
  // as a walk of the list would.
  CObjectInstanceNode** at = &inst->m_pObjectNodes;
  while (*at) at = &(*at)->instanceNext;
  *at = node;
}

namespace {
void Unchain(CObjectInstanceNode* node) {
  for (CObjectInstanceNode** at = &node->inst->m_pObjectNodes; *at; at = &(*at)->instanceNext) {
    if (*at != node) continue;
    *at = node->instanceNext;
    return;
  }
}

void UnlinkFromList(CObjectInstanceList* list, CObjectInstanceNode* node) {
  (node->prev ? node->prev->next : list->first) = node->next;
  (node->next ? node->next->prev : list->last) = node->prev;
  list->lookahead.Remove(node->slot);
  --list->count;
}
}  // namespace

bool CObjectInstanceList::Remove(CInstance* inst) {
  for (CObjectInstanceNode** at = &inst->m_pObjectNodes; *at; at = &(*at)->instanceNext) {
    CObjectInstanceNode* node = *at;
    if (node->list != this) continue;
    *at = node->instanceNext;
    UnlinkFromList(this, node);
    delete node;
    return true;
  }
  return false;
}

void CObjectInstanceList::Clear() {
  for (CObjectInstanceNode* node = first; node;) {
    CObjectInstanceNode* next = node->next;
    Unchain(node);
    delete node;
    node = next;
  }
  first = last = nullptr;
  count = 0;
  lookahead.Free();
}

void ObjectInstanceNodes_RemoveAll(CInstance* inst) {
  while (CObjectInstanceNode* node = inst->m_pObjectNodes) {
    inst->m_pObjectNodes = node->instanceNext;
    UnlinkFromList(node->list, node);
    delete node;
  }
}

// --- the record -------------------------------------------------------------------------------

CObject::CObject(int index) : m_index(index) {}

CObject::~CObject() { Reset(); }

void CObject::Reset() {
  Instance_CollisionRelationsChanged();
  // An own collision handler is also filed under the keys of the other object's
  // descendants: each handler is deleted once.
  std::vector<CEvent*> own;
  m_events.ForEach([&](int64_t, CEvent* ev) {
    if (ev && ev->m_ownerIndex == m_index) own.push_back(ev);
  });
  std::sort(own.begin(), own.end());
  own.erase(std::unique(own.begin(), own.end()), own.end());
  for (CEvent* ev : own) delete ev;
  m_events.Reset(8);
  m_children.Reset(4);
  m_instances.Clear();
  m_allInstances.Clear();
  MemFree(m_pName);
  m_pName = nullptr;
  MemFree(m_physics.points);
  m_physics = CObjectPhysics{};
  m_pParent = nullptr;
  m_flags = OBJECTFLAG_VISIBLE | OBJECTFLAG_MAY_COLLIDE;
  m_sprite = -1;
  m_depth = 0;
  m_parentIndex = -1;
  m_mask = -1;
}

void CObject::SetName(const char* name) {
  MemFree(m_pName);
  m_pName = MemoryManager_StrDup(name ? name : "");
}

CEvent* CObject::FindEvent(int type, int subtype) {
  CEvent** found = m_events.Find(EventKey(type, subtype));
  return found ? *found : nullptr;
}

CEvent* CObject::FindOwnEvent(int type, int subtype) {
  CEvent* ev = FindEvent(type, subtype);
  return (ev && ev->m_ownerIndex == m_index) ? ev : nullptr;
}

bool CObject::HasEvent(int type, int subtype) { return m_events.Contains(EventKey(type, subtype)); }

void CObject::AddEvent(int type, int subtype, CEvent* handler) {
  const int64_t key = EventKey(type, subtype);
  handler->m_ownerIndex = m_index;
  Instance_CollisionRelationsChanged();
  if (CEvent** old = m_events.Find(key)) {
    if (*old != handler && (*old)->m_ownerIndex == m_index) delete *old;
  }
  m_events.Insert(key, handler);
}

void CObject::InheritParentEvents() {
  Instance_CollisionRelationsChanged();
  for (CObject* a = Object_FindByIndex(m_parentIndex); a; a = Object_FindByIndex(a->m_parentIndex)) {
    a->m_events.ForEach([this](int64_t key, CEvent* ev) {
      if (!m_events.Contains(key)) m_events.Insert(key, ev);
    });
  }
}

void CObject::RemoveInheritedEvents() {
  Instance_CollisionRelationsChanged();
  std::vector<int64_t> inherited;
  m_events.ForEach([&](int64_t key, CEvent* ev) {
    if (ev->m_ownerIndex != m_index) inherited.push_back(key);
  });
  for (int64_t key : inherited) m_events.Delete(key);
}

void CObject::MarkCollidable() {
  if (m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE)) return;
  m_flags |= OBJECTFLAG_COLLIDABLE;
  m_children.ForEach([](int32_t, CObject* child) { child->MarkCollidable(); });
}

void CObject::AddInstance(CInstance* inst) {
  m_instances.Append(inst);
  for (CObject* o = this; o; o = o->m_pParent) o->m_allInstances.Append(inst);
}

void CObject::RemoveInstance(CInstance* inst) {
  m_instances.Remove(inst);
  for (CObject* o = this; o; o = o->m_pParent) o->m_allInstances.Remove(inst);
}

// --- the table -------------------------------------------------------------------------------

void Object_Init() {
  FreeAllObjects();
  // Error texts name the running event's object from now on.
  g_ErrorContextLookups.objectName = ObjectNameForErrors;
}

int Object_Add() {
  const int index = g_Objects.count;
  EnsureCapacity(index + 1);
  CObject* obj = new CObject(index);
  char name[64];
  std::snprintf(name, sizeof(name), "__QXInternalObject__%d", index);
  obj->SetName(name);
  g_Objects.objects[index] = obj;
  ++g_Objects.count;
  Instance_CollisionRelationsChanged();
  return index;
}

bool Object_Delete(int index) {
  CObject* obj = Object_FindByIndex(index);
  if (!obj) return true;
  Instance_CollisionRelationsChanged();
  // Nothing may keep a pointer to the deleted record: children lose their parent
  // link and the handlers they inherited from it, its instances lose their object.
  for (int i = 0; i < g_Objects.count; ++i) {
    CObject* o = g_Objects.objects[i];
    if (!o || o == obj) continue;
    if (o->m_pParent == obj) o->m_pParent = nullptr;
    o->m_children.Delete(index);
    std::vector<int64_t> gone;
    o->m_events.ForEach([&](int64_t key, CEvent* ev) {
      if (ev->m_ownerIndex == index) gone.push_back(key);
    });
    for (int64_t key : gone) o->m_events.Delete(key);
  }
  for (CObjectInstanceNode* n = obj->m_instances.first; n; n = n->next) {
    CInstance* inst = n->inst;
    for (CObject* a = obj->m_pParent; a; a = a->m_pParent) a->m_allInstances.Remove(inst);
    if (inst->m_pObject == obj) inst->m_pObject = nullptr;
    if (inst->m_pPreviousObject == obj) inst->m_pPreviousObject = nullptr;
  }
  for (int i = 0; i < g_Instances.pendingObjectChange.count; ++i) {
    if (g_Instances.pendingObjectChange.items[i]->m_pObject == obj) g_Instances.pendingObjectChange.items[i]->m_pObject = nullptr;
  }
  g_Objects.objects[index] = nullptr;
  delete obj;
  return true;
}

bool Object_Exists(int index) { return Object_FindByIndex(index) != nullptr; }

CObject* Object_FindByIndex(int index) {
  return (index >= 0 && index < g_Objects.capacity) ? g_Objects.objects[index] : nullptr;
}

int Object_FindByName(const char* name) {
  if (!name) return -1;
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    for (int i = bucket; i < g_Objects.count; i += kBuckets) {
      CObject* o = Object_FindByIndex(i);
      if (o && o->m_pName && std::strcmp(o->m_pName, name) == 0) return i;
    }
  }
  return -1;
}

const char* Object_GetName(int index) {
  CObject* o = Object_FindByIndex(index);
  if (!o) return "<undefined>";
  return o->m_pName ? o->m_pName : "";
}

void Object_ClearInstanceLists() {
  for (int i = 0; i < g_Objects.capacity; ++i) {
    if (!g_Objects.objects[i]) continue;
    g_Objects.objects[i]->m_instances.Clear();
    g_Objects.objects[i]->m_allInstances.Clear();
  }
}

bool Object_IsChildOf(CObject* object, int ancestorIndex) {
  if (!object) return false;
  for (int p = object->m_parentIndex; p != -1;) {
    if (p == ancestorIndex) return true;
    CObject* o = Object_FindByIndex(p);
    if (!o) return false;
    p = o->m_parentIndex;
  }
  return false;
}

bool Object_Prepare() {
  GameFile_Log("Preparing %d objects:\n", g_Objects.count);
  return true;
}

// --- parents, inheritance and collision expansion --------------------------------------------

namespace {
CObject* ParentOf(const CObject* o) {
  if (o->m_parentIndex < 0 || o->m_parentIndex > kMaxParentIndex) return nullptr;
  return Object_FindByIndex(o->m_parentIndex);
}

// An object whose parent chain comes back to it; -1 when there is none. A chain that
// runs into a loop above it stops after as many steps as there are objects (the
// objects on the loop find it themselves).
int FindParentCycle() {
  for (int i = 0; i < g_Objects.count; ++i) {
    CObject* start = Object_FindByIndex(i);
    if (!start) continue;
    int steps = 0;
    for (CObject* p = ParentOf(start); p && steps <= g_Objects.count; p = ParentOf(p), ++steps) {
      if (p == start) return i;
    }
  }
  return -1;
}

// Gives every descendant of `other` that has no collision handler of its own against
// it the handler; the nearest ancestor's handler wins.
void GiveToDescendants(CObject* owner, CEvent* handler, CObject* other) {
  other->m_children.ForEach([&](int32_t childIndex, CObject* child) {
    const int64_t key = EventKey(EVENT_COLLISION, childIndex);
    if (owner->m_events.Contains(key)) return;
    owner->m_events.Insert(key, handler);
    GiveToDescendants(owner, handler, child);
  });
}

void ExpandCollisions(CObject* o) {
  if (o->m_flags & OBJECTFLAG_COLLISIONS_EXPANDED) return;
  Instance_CollisionRelationsChanged();
  CObject* parent = o->m_pParent;
  if (parent) ExpandCollisions(parent);
  std::vector<std::pair<CEvent*, CObject*>> pairs;
  pairs.reserve(16);
  o->m_events.ForEach([&](int64_t key, CEvent* ev) {
    if (EventKey_Type(key) != EVENT_COLLISION) return;
    CObject* other = Object_FindByIndex(EventKey_Subtype(key));
    if (other && other->m_children.Count() > 0) pairs.emplace_back(ev, other);
  });
  for (auto& [handler, other] : pairs) GiveToDescendants(o, handler, other);
  if (parent) {
    parent->m_events.ForEach([&](int64_t key, CEvent* ev) {
      if (EventKey_Type(key) != EVENT_COLLISION || !Object_Exists(EventKey_Subtype(key))) return;
      if (!o->m_events.Contains(key)) o->m_events.Insert(key, ev);
    });
  }
  o->m_flags |= OBJECTFLAG_COLLISIONS_EXPANDED;
}
}  // namespace

int Object_LinkParents() {
  const int cycle = FindParentCycle();
  if (cycle >= 0) return cycle;
  for (int i = 0; i < g_Objects.count; ++i) {
    CObject* o = Object_FindByIndex(i);
    if (!o) continue;
    o->m_pParent = ParentOf(o);
    if (o->m_pParent) o->m_pParent->m_children.Insert(o->m_index, o);
  }
  const int64_t start = Timing_Time();
  for (int i = 0; i < g_Objects.count; ++i) {
    if (CObject* o = Object_FindByIndex(i)) o->InheritParentEvents();
  }
  for (int i = 0; i < g_Objects.count; ++i) {
    if (CObject* o = Object_FindByIndex(i)) ExpandCollisions(o);
  }
  GameFile_Log("Collision Event time(microsecs)=%ld\n", (long)(Timing_Time() - start));
  return -1;
}

void Object_SetParent(int index, int parentIndex) {
  CObject* obj = Object_FindByIndex(index);
  if (index == parentIndex || !obj) return;
  obj->RemoveInheritedEvents();
  CObject* newParent = nullptr;
  bool changed = false;
  if (parentIndex < 0) {
    changed = true;
  } else if (!(newParent = Object_FindByIndex(parentIndex))) {
    obj->InheritParentEvents();
    ReportRuntimeError("Setting a non-existing parent.");
    return;
  } else if (Object_IsChildOf(newParent, index)) {
    obj->InheritParentEvents();
    ReportRuntimeError("Creating a cycle in the parent relation.");
    return;
  } else {
    changed = true;
  }
  if (changed) {
    // The instances of the object and its descendants move from the old ancestors'
    // all-instances lists to the new ones', so no list keeps an instance it will not
    // be told about when the instance goes.
    for (CObjectInstanceNode* n = obj->m_allInstances.first; n; n = n->next) {
      for (CObject* a = obj->m_pParent; a; a = a->m_pParent) a->m_allInstances.Remove(n->inst);
    }
    obj->m_parentIndex = newParent ? parentIndex : -1;
    obj->m_pParent = newParent;
    for (CObjectInstanceNode* n = obj->m_allInstances.first; n; n = n->next) {
      for (CObject* a = newParent; a; a = a->m_pParent) a->m_allInstances.Append(n->inst);
    }
  }
  obj->InheritParentEvents();
  if (changed) CreateObjectLists();
}

// --- the OBJT reader ------------------------------------------------------------------------

namespace {
// One object entry; false when any part of it lies outside the file.
bool ReadObject(const GameFileReader& file, uint32_t offset, CObject* o, int version) {
  GameFileCursor e(file, offset, file.Size());
  o->Reset();
  const char* name = e.Text();
  int32_t sprite = e.S32();
  if ((sprite & 0x70000000) == 0) sprite &= 0x7FFFFFFF;
  const bool visible = e.U32() != 0;
  const bool managed = e.U32() != 0;
  const bool solid = e.U32() != 0;
  const int32_t depth = e.S32();
  const bool persistent = e.U32() != 0;
  const int32_t parent = e.S32();
  const int32_t mask = e.S32();
  if (!e.Ok()) return false;
  o->SetName(name);
  o->m_sprite = sprite;
  o->m_flags &= ~(uint32_t)(OBJECTFLAG_SOLID | OBJECTFLAG_VISIBLE | OBJECTFLAG_PERSISTENT | OBJECTFLAG_MANAGED);
  if (solid) o->m_flags |= OBJECTFLAG_SOLID;
  if (visible) o->m_flags |= OBJECTFLAG_VISIBLE;
  if (persistent) o->m_flags |= OBJECTFLAG_PERSISTENT;
  if (managed) o->m_flags |= OBJECTFLAG_MANAGED;
  o->m_depth = depth;
  o->m_parentIndex = parent;
  o->m_mask = mask;
  if (managed) g_Objects.anyManaged = true;

  if (version >= 6) {
    CObjectPhysics& p = o->m_physics;
    p.enabled = e.U32() != 0;
    p.sensor = e.U32() != 0;
    p.shape = e.S32();
    p.density = e.F32();
    p.restitution = e.F32();
    p.group = e.S32();
    p.linearDamping = e.F32();
    p.angularDamping = e.F32();
    const int32_t points = e.S32();
    if (version >= 9) {
      p.friction = e.F32();
      p.awake = e.U32() != 0;
      p.kinematic = e.U32() != 0;
    }
    if (!e.Ok() || points < 0 || (uint64_t)points * 8 > e.Remaining()) return false;
    p.pointCount = points;
    if (points > 0) {
      p.points = (float*)MemAlloc_CodeMain(sizeof(float) * 2 * (size_t)points);
      for (int32_t i = 0; i < 2 * points; ++i) p.points[i] = e.F32();
    }
  }

  const uint32_t types = e.Count(4);
  for (uint32_t type = 0; type < types && e.Ok(); ++type) {
    const uint32_t listOffset = e.U32();
    if (listOffset == 0) continue;
    GameFileCursor list(file, listOffset, file.Size());
    const uint32_t handlers = list.Count(4);
    for (uint32_t j = 0; j < handlers && list.Ok(); ++j) {
      const uint32_t entryOffset = list.U32();
      if (entryOffset == 0) continue;
      GameFileCursor entry(file, entryOffset, file.Size());
      const uint32_t subtype = entry.U32();
      if (!entry.Ok()) return false;
      CEvent* handler = new CEvent();
      if (!handler->LoadFromChunk(file, entry.Pos())) {
        delete handler;
        return false;
      }
      o->AddEvent((int)type, (int)subtype, handler);
    }
    if (!list.Ok()) return false;
  }
  return e.Ok();
}
}  // namespace

bool Object_Load(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the object chunk holds fewer entries than its count");
  FreeAllObjects();
  EnsureCapacity((int)n + 1);
  g_Objects.count = (int)n;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    if (offset == 0) continue;
    CObject* o = new CObject((int)i);
    g_Objects.objects[i] = o;
    if (!ReadObject(file, offset, o, g_GameFile.version)) {
      return GameFile_Damaged("object %u lies outside the file", i);
    }
  }
  const int cycle = Object_LinkParents();
  if (cycle >= 0) {
    return GameFile_Damaged("the parent chain of object %d (%s) loops back to it", cycle, Object_GetName(cycle));
  }
  g_Objects.internalIndex = Object_Add();
  Instance_CollisionRelationsChanged();
  return true;
}

// --- InstanceIterator ------------------------------------------------------------------------

void InstanceIterator::Init(int target, QXObjectBase* self, QXObjectBase* other, bool includeDeactivated) {
  *this = InstanceIterator{};
  m_target = target;
  m_includeDeactivated = includeDeactivated;
  if (target == TARGET_SELF || target == TARGET_OTHER || target == TARGET_GLOBAL || target >= INSTANCE_ID_BASE) {
    m_single = target == TARGET_SELF    ? self
               : target == TARGET_OTHER ? other
               : target == TARGET_GLOBAL ? g_Globals.global
                                         : CInstance_FindById(target);
    m_phase = m_single ? PHASE_SINGLE : PHASE_END;
    return;
  }
  if (target == TARGET_ALL) {
    m_active = g_Room.current ? g_Room.current->m_active.head : nullptr;
    m_phase = m_active ? PHASE_ALL : PHASE_END;
    return;
  }
  m_object = target >= 0 ? Object_FindByIndex(target) : nullptr;
  if (!m_object) {
    m_phase = PHASE_END;
    return;
  }
  m_node = m_object->m_allInstances.first;
  if (m_node) {
    m_phase = PHASE_OBJECT;
  } else {
    EnterChangedPhase();
  }
}

bool InstanceIterator::Matches(CInstance* inst) const {
  CObject* o = inst->m_pObject;
  return o && (o->m_index == m_target || Object_IsChildOf(o, m_target));
}

void InstanceIterator::EnterChangedPhase() {
  m_phase = PHASE_CHANGED;
  m_cursor = 0;
  Settle();
}

void InstanceIterator::Settle() {
  for (;;) {
    switch (m_phase) {
      case PHASE_CHANGED:
        while (m_cursor < g_Instances.pendingObjectChange.count && !Matches(g_Instances.pendingObjectChange.items[m_cursor])) ++m_cursor;
        if (m_cursor < g_Instances.pendingObjectChange.count) return;
        m_phase = PHASE_ACTIVATED;
        m_cursor = 0;
        continue;
      case PHASE_ACTIVATED:
        while (m_cursor < g_Instances.pendingActivation.count) {
          CInstance* inst = g_Instances.pendingActivation.items[m_cursor];
          if ((inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) && Matches(inst)) break;
          ++m_cursor;
        }
        if (m_cursor < g_Instances.pendingActivation.count) return;
        if (!m_includeDeactivated || !g_Room.current) {
          m_phase = PHASE_END;
          return;
        }
        m_phase = PHASE_DEACTIVATED;
        m_deactivated = g_Room.current->m_deactivated.head;
        continue;
      case PHASE_DEACTIVATED:
        while (m_deactivated && !Matches(m_deactivated)) m_deactivated = m_deactivated->m_pRoomNext;
        if (!m_deactivated) m_phase = PHASE_END;
        return;
      default:
        return;
    }
  }
}

QXObjectBase* InstanceIterator::Current() {
  switch (m_phase) {
    case PHASE_SINGLE: return m_single;
    case PHASE_ALL: return m_active;
    case PHASE_OBJECT: return m_node->inst;
    case PHASE_CHANGED: return g_Instances.pendingObjectChange.items[m_cursor];
    case PHASE_ACTIVATED: return g_Instances.pendingActivation.items[m_cursor];
    case PHASE_DEACTIVATED: return m_deactivated;
    default: return nullptr;
  }
}

void InstanceIterator::Next() {
  switch (m_phase) {
    case PHASE_SINGLE:
      m_phase = PHASE_END;
      return;
    case PHASE_ALL:
      m_active = m_active->m_pRoomNext;
      if (!m_active) m_phase = PHASE_END;
      return;
    case PHASE_OBJECT:
      m_node = m_node->next;
      if (!m_node) EnterChangedPhase();
      return;
    case PHASE_CHANGED:
    case PHASE_ACTIVATED:
      ++m_cursor;
      Settle();
      return;
    case PHASE_DEACTIVATED:
      m_deactivated = m_deactivated->m_pRoomNext;
      Settle();
      return;
    default:
      return;
  }
}
