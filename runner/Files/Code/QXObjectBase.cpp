// Base object: slot storage by variable id, prototype chain and teardown.
#include "Files/Code/QXObjectBase.h"

#include "Files/Code/GC.h"
#include "Files/Code/SlotMap.h"
#include "Platform/MemoryManager.h"

QXObjectBase* g_pGlobal = nullptr;

QXObjectBase::QXObjectBase(uint32_t slotCount, int32_t defaultSlotKind)
    : m_slotCount(slotCount), m_denseCapacity(slotCount), m_defaultSlotKind(defaultSlotKind) {}

QXObjectBase::~QXObjectBase() {
  if (m_pSlotMap) {
    m_pSlotMap->ForEach([](int32_t, RValue* slot) {
      RValue_Clear(slot);
      ObjectSlotPool_Free(slot);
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

static RValue* NewSlot(int32_t kind) {
  RValue* slot = (RValue*)ObjectSlotPool_Alloc();
  slot->v64 = 0;
  slot->flags = 0;
  slot->kind = (uint32_t)kind;
  return slot;
}

RValue* QXObjectBase::FindSlot(int id) {
  if (!m_pSlotMap) return nullptr;
  RValue** found = m_pSlotMap->Find(id);
  return found ? *found : nullptr;
}

RValue* QXObjectBase::GetOrCreateSlot(int id) {
  if (m_pDense) return &m_pDense[id];
  if (!m_pSlotMap) m_pSlotMap = new CSlotMap(8);
  RValue** found = m_pSlotMap->Find(id);
  if (found) return *found;
  RValue* slot = NewSlot(m_defaultSlotKind);
  m_pSlotMap->Insert(id, slot);
  return slot;
}

RValue* QXObjectBase::GetVarRef(int id) {
  if (!m_pSlotMap) m_pSlotMap = new CSlotMap(8);
  for (QXObjectBase* o = this; o; o = o->m_pPrototype) {
    RValue* slot = o->FindSlot(id);
    if (slot) return slot;
  }
  RValue* slot = NewSlot(m_defaultSlotKind);
  m_pSlotMap->Insert(id, slot);
  return slot;
}

RValue* QXObjectBase::GetVarRefForWrite(int id) {
  if (!m_pSlotMap) m_pSlotMap = new CSlotMap(8);
  RValue** found = m_pSlotMap->Find(id);
  if (found) return *found;
  RValue* slot = NewSlot(m_defaultSlotKind);
  m_pSlotMap->Insert(id, slot);
  return slot;
}

void QXObjectBase::SetPrototype(QXObjectBase* prototype) {
  m_pPrototype = prototype;
  GC_WriteBarrier(this, prototype);
}
