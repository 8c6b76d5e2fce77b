// Base object: slot storage by variable id, named members, the prototype chain,
// class set-up, pooled allocation per kind and teardown.
#include "Files/Code/QXObjectBase.h"

#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Property.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/SlotRelease.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

GlobalObjects g_Globals;
ObjectPoolState g_ObjectPool;

PropertyGetHook g_pDefaultGetHook = QXObjectBase_DefaultGet;
PropertyPutHook g_pDefaultPutHook = Property_DefaultPut;
PropertyDeleteHook g_pDefaultDeleteHook = Property_DefaultDelete;

namespace {
// Values read through native properties land here; each is released when its
// entry comes round again, so a property read never leaks a count.
constexpr int kScratchValues = 64;
RValue s_scratch[kScratchValues];
int s_scratchNext = 0;
bool s_scratchReady = false;

RValue* NextScratch() {
  if (!s_scratchReady) {
    for (RValue& v : s_scratch) RValue_InitUndefined(&v);
    s_scratchReady = true;
  }
  RValue* v = &s_scratch[s_scratchNext];
  s_scratchNext = (s_scratchNext + 1) % kScratchValues;
  RValue_Clear(v);
  return v;
}

// A new slot of the object: one of an instance's inline slots while it has a free
// one, else one from the slot pool.
RValue* NewSlot(QXObjectBase* obj) {
  RValue* slot = nullptr;
  if (obj->m_kind == OBJECT_KIND_INSTANCE) slot = static_cast<CInstance*>(obj)->TakeInlineSlot();
  if (!slot) slot = (RValue*)ObjectSlotPool_Alloc();
  RValue_InitWords(slot, (uint32_t)obj->m_defaultSlotKind, 0);
  return slot;
}

// The object's slot-map entry for the id, made (with the default kind) when missing.
inline RValue* MapSlotForWrite(QXObjectBase* obj, int id) {
  if (RValue* slot = obj->FindSlot(id)) return slot;
  if (!obj->m_pSlotMap) obj->m_pSlotMap = new CSlotMap(8);
  RValue* slot = NewSlot(obj);
  obj->m_pSlotMap->Insert(id, slot);
  return slot;
}

InstanceSlotCache* SlotCacheOf(QXObjectBase* obj) {
  return obj->m_kind == OBJECT_KIND_INSTANCE ? &static_cast<CInstance*>(obj)->m_slotCache : nullptr;
}

// Reads a native property (object kind 4) with the given self.
RValue* ReadProperty(QXObjectBase* prop, QXObjectBase* self) {
  RValue* out = NextScratch();
  QXObjectBase* bound;
  if (PFUNC_NativeProperty getter = NativeProperty_Resolve(prop, NATIVE_PROPERTY_GETTER, self, &bound))
    NativeProperty_CallGetter(getter, bound, out, ARRAY_INDEX_NO_INDEX);
  return out;
}
}  // namespace

std::atomic<uint32_t> g_SlotReleaseCount{0};

void QXObjectBase_FreeSlot(QXObjectBase* obj, RValue* slot) {
  SlotRelease_Note();
  if (obj->m_kind == OBJECT_KIND_INSTANCE && static_cast<CInstance*>(obj)->GiveInlineSlot(slot)) return;
  ObjectSlotPool_Free(slot);
}

QXObjectBase::QXObjectBase(uint32_t slotCount, int32_t defaultSlotKind)
    : m_slotCount(slotCount), m_denseCapacity(slotCount), m_defaultSlotKind(defaultSlotKind) {}

QXObjectBase::~QXObjectBase() {
  // Objects normally leave the collector before they are deleted; one deleted
  // directly must not stay behind in the collector's table, sets or mark stack.
  if (m_gcIndex >= 0) GC_ForgetObject(this);
  SlotRelease_Note();
  if (m_pSlotMap) {
    m_pSlotMap->ForEach([this](int32_t, RValue* slot) {
      RValue_Clear(slot);
      QXObjectBase_FreeSlot(this, slot);
    });
    delete m_pSlotMap;
    m_pSlotMap = nullptr;
  }
  if (m_pDense) {
    for (uint32_t i = 0; i < m_denseCapacity; ++i) RValue_Clear(&m_pDense[i]);
    MemFree(m_pDense);
    m_pDense = nullptr;
  }
  MemFree(m_pWeakRefs);
  m_pWeakRefs = nullptr;
  m_numWeakRefs = 0;
  m_slotCount = 0;
  m_pPrototype = nullptr;
}

RValue* QXObjectBase::FindSlot(int id) {
  if (!m_pSlotMap) return nullptr;
  if (m_kind == OBJECT_KIND_INSTANCE) {
    InstanceSlotCache& cache = static_cast<CInstance*>(this)->m_slotCache;
    if (RValue* slot = cache.Find(id)) return slot;
    RValue** found = m_pSlotMap->Find(id);
    if (!found) return nullptr;
    cache.Put(id, *found);
    return *found;
  }
  RValue** found = m_pSlotMap->Find(id);
  return found ? *found : nullptr;
}

bool QXObjectBase::RemoveSlot(int id) {
  RValue* slot = FindSlot(id);
  if (!slot) return false;
  SlotRelease_Note();
  if (InstanceSlotCache* cache = SlotCacheOf(this)) cache->Forget(id);
  m_pSlotMap->Delete(id);
  RValue_FreeIfCounted(slot);
  QXObjectBase_FreeSlot(this, slot);
  return true;
}

RValue* QXObjectBase::GetOrCreateSlot(int id) {
  if (m_pDense) return &m_pDense[id];
  return MapSlotForWrite(this, id);
}

RValue* QXObjectBase::GetVarRef(int id) {
  RValue* slot = FindSlot(id);
  if (!m_pSlotMap) m_pSlotMap = new CSlotMap(8);
  for (QXObjectBase* o = m_pPrototype; o && !slot; o = o->m_pPrototype) slot = o->FindSlot(id);
  if (!slot) {
    slot = NewSlot(this);
    m_pSlotMap->Insert(id, slot);
    return slot;
  }
  if ((slot->kind & KIND_MASK) == VALUE_OBJECT && slot->pObj && slot->pObj->m_kind == OBJECT_KIND_PROPERTY)
    return ReadProperty(slot->pObj, this);
  return slot;
}

RValue* QXObjectBase::GetVarRefForWrite(int id) { return MapSlotForWrite(this, id); }

RValue* QXObjectBase::FindMember(const char* name) {
  int id = Variable_FindIdByName(name);
  if (id < 0) return nullptr;
  return GetOrCreateSlot(id);
}

RValue* QXObjectBase::GetMemberForWrite(const char* name) { return GetOrCreateSlot(Variable_GetOrAddId(name)); }

bool QXObjectBase::HasMember(const char* name) {
  if (!m_pSlotMap) return false;
  int id = Variable_FindIdByName(name);
  if (id < 0) return false;
  RValue* slot = FindSlot(id);
  return slot && (slot->kind & KIND_MASK) != VALUE_UNSET;
}

namespace {
// The member's slot with its old value released, ready for an Init.
inline RValue* ReleasedMember(QXObjectBase* obj, const char* name) {
  RValue* slot = obj->GetMemberForWrite(name);
  RValue_FreeIfCounted(slot);
  return slot;
}
}  // namespace

void QXObjectBase::SetMemberReal(const char* name, double value, uint32_t flags) {
  if (!IsMembersWritable()) return;
  RValue* slot = ReleasedMember(this, name);
  RValue_InitReal(slot, value);
  slot->flags = flags;
}

void QXObjectBase::SetMemberPointer(const char* name, void* value, uint32_t flags) {
  if (!IsMembersWritable()) return;
  RValue* slot = ReleasedMember(this, name);
  RValue_InitPointer(slot, value);
  slot->flags = flags;
}

void QXObjectBase::SetMemberObject(const char* name, QXObjectBase* value, uint32_t flags) {
  if (!IsMembersWritable()) return;
  RValue* slot = ReleasedMember(this, name);
  RValue_InitObject(slot, value, this);
  slot->flags = flags;
}

void QXObjectBase::SetMemberInt64(const char* name, int64_t value, uint32_t flags) {
  if (!IsMembersWritable()) return;
  RValue* slot = ReleasedMember(this, name);
  RValue_InitInt64(slot, value);
  slot->flags = flags;
}

void QXObjectBase::SetMemberBool(const char* name, bool value, uint32_t flags) {
  if (!IsMembersWritable()) return;
  RValue* slot = ReleasedMember(this, name);
  RValue_InitBool(slot, value);
  slot->flags = flags;
}

void QXObjectBase::AddWeakRef(CWeakRef* ref) {
  m_pWeakRefs = (CWeakRef**)MemRealloc_CodeMain(m_pWeakRefs, sizeof(CWeakRef*) * (m_numWeakRefs + 1));
  m_pWeakRefs[m_numWeakRefs++] = ref;
  GC_WriteBarrier(this, (QXObjectBase*)ref);
}

void QXObjectBase::SetPrototype(QXObjectBase* prototype) {
  m_pPrototype = prototype;
  GC_WriteBarrier(this, prototype);
}

void QXObjectBase_DefaultGet(QXObjectBase* obj, RValue* out, const char* name) {
  RValue_InitUnset(out);
  if (!obj->m_pSlotMap) return;
  RValue* slot = obj->FindSlot(Variable_GetOrAddId(name));
  if (slot) std::memcpy(out, slot, sizeof(RValue));
}

void QXObjectBase::InitClass(QXObjectBase** prototypeHolder, const char* className, const char* prototypeClassName,
                             const ObjectPropertyEntry* properties, int count) {
  m_flags |= OBJFLAG_MEMBERS_WRITABLE;
  m_deleteHook = g_pDefaultDeleteHook;
  m_putHook = g_pDefaultPutHook;
  m_getHook = g_pDefaultGetHook;
  m_pClassName = className;
  if (!prototypeHolder) return;
  if (!*prototypeHolder) {
    QXObjectBase* proto = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    proto->m_flags |= OBJFLAG_MEMBERS_WRITABLE;
    proto->m_pPrototype = nullptr;
    proto->m_pClassName = prototypeClassName;
    proto->m_getHook = g_pDefaultGetHook;
    for (int i = 0; i < count; ++i) {
      RValue_SetObject(proto->GetOrCreateSlot(Variable_GetOrAddId(properties[i].name)),
                       Property_Create(nullptr, properties[i].getter, properties[i].setter), proto);
    }
    GC_AddRoot(proto);
    *prototypeHolder = proto;
  }
  SetPrototype(*prototypeHolder);
}

QXObjectBase* QXObjectBase_AllocPooled(uint32_t slotCount, int32_t defaultSlotKind, int32_t kind, bool dense) {
  QXObjectBase* obj = (kind >= 0 && kind < OBJECT_KIND_COUNT) ? g_ObjectPool.heads[kind] : nullptr;
  if (obj) {
    g_ObjectPool.heads[kind] = obj->m_pPoolNext;
    if (obj->m_pPoolNext) obj->m_pPoolNext->m_pPoolPrev = nullptr;
    if (obj->m_denseCapacity < slotCount) {
      uint32_t old = obj->m_denseCapacity;
      obj->m_denseCapacity = slotCount;
      if (dense && obj->m_pDense) {
        obj->m_pDense = (RValue*)MemRealloc_CodeMain(obj->m_pDense, sizeof(RValue) * slotCount);
        std::memset(obj->m_pDense + old, 0, sizeof(RValue) * (slotCount - old));
      }
    }
    obj->m_slotCount = slotCount;
    obj->m_defaultSlotKind = defaultSlotKind;
    obj->m_kind = kind;
    obj->m_pPoolNext = nullptr;
    obj->m_pPoolPrev = nullptr;
    obj->m_pPrototype = nullptr;
    // A reused object starts like a new one: the collector thread frees objects
    // without clearing their class set-up.
    obj->m_pClassName = nullptr;
    obj->m_getHook = nullptr;
    obj->m_putHook = nullptr;
    obj->m_deleteHook = nullptr;
    if (obj->m_pDense) {
      for (uint32_t i = 0; i < obj->m_slotCount; ++i) RValue_InitWords(&obj->m_pDense[i], (uint32_t)defaultSlotKind, 0);
    }
  } else {
    obj = new QXObjectBase(slotCount, defaultSlotKind);
    obj->m_kind = kind;
  }
  if (dense && !obj->m_pDense && slotCount > 0) {
    obj->m_pDense = (RValue*)MemAllocZero_CodeMain(sizeof(RValue) * slotCount);
    obj->m_denseCapacity = slotCount;
    for (uint32_t i = 0; i < slotCount; ++i) RValue_InitWords(&obj->m_pDense[i], (uint32_t)defaultSlotKind, 0);
  }
  GC_RegisterObject(obj);
  obj->m_flags = OBJFLAG_MEMBERS_WRITABLE;
  return obj;
}

void ObjectPool_Push(QXObjectBase* obj) {
  int kind = obj->m_kind;
  obj->m_pPoolPrev = nullptr;
  obj->m_pPoolNext = g_ObjectPool.heads[kind];
  if (g_ObjectPool.heads[kind]) g_ObjectPool.heads[kind]->m_pPoolPrev = obj;
  g_ObjectPool.heads[kind] = obj;
}

void ObjectPool_PrependChain(int kind, QXObjectBase* head, QXObjectBase* tail) {
  if (!head) return;
  tail->m_pPoolNext = g_ObjectPool.heads[kind];
  if (g_ObjectPool.heads[kind]) g_ObjectPool.heads[kind]->m_pPoolPrev = tail;
  head->m_pPoolPrev = nullptr;
  g_ObjectPool.heads[kind] = head;
}

int ObjectPool_Count(int kind) {
  int n = 0;
  for (QXObjectBase* o = g_ObjectPool.heads[kind]; o; o = o->m_pPoolNext) ++n;
  return n;
}

int64_t ObjectPool_TrimWithinBudget(int64_t budgetMicros) {
  const int64_t start = Timing_Time();
  for (int kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
    int deleted = 0;
    while (QXObjectBase* o = g_ObjectPool.heads[kind]) {
      g_ObjectPool.heads[kind] = o->m_pPoolNext;
      if (g_ObjectPool.heads[kind]) g_ObjectPool.heads[kind]->m_pPoolPrev = nullptr;
      delete o;
      if (++deleted % 8 == 0 && Timing_Time() - start > budgetMicros) return 0;
    }
  }
  const int64_t left = start + budgetMicros - Timing_Time();
  return left > 0 ? left : 0;
}

void ObjectPool_FreeAll() {
  for (int kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
    QXObjectBase* o = g_ObjectPool.heads[kind];
    g_ObjectPool.heads[kind] = nullptr;
    while (o) {
      QXObjectBase* next = o->m_pPoolNext;
      delete o;
      o = next;
    }
  }
}
