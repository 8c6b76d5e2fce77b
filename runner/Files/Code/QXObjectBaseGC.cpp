// Collector-facing operations of the base object.
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/SlotMap.h"
#include "Platform/MemoryManager.h"

void QXObjectBase::RegisterWithCollector(int32_t kind) { m_kind = kind; }

bool QXObjectBase::Mark(uint32_t*, int) { return false; }
bool QXObjectBase::MarkBit(uint32_t*, int) { return false; }
void QXObjectBase::MarkChildren(uint32_t*, int) {}

void QXObjectBase::FreeSlots(bool keepSmallMap, GCDeferredList*) {
  if (m_pDense) {
    for (uint32_t i = 0; i < m_denseCapacity; ++i) RValue_Clear(&m_pDense[i]);
    MemFree(m_pDense);
    m_pDense = nullptr;
    m_slotCount = 0;
    m_denseCapacity = 0;
  }
  if (m_pSlotMap) {
    m_pSlotMap->ForEach([](int32_t, RValue* slot) {
      RValue_Clear(slot);
      ObjectSlotPool_Free(slot);
    });
    if (keepSmallMap && m_pSlotMap->Capacity() < 9) {
      m_pSlotMap->Reset(8);
    } else {
      delete m_pSlotMap;
      m_pSlotMap = nullptr;
    }
  }
  m_pPrototype = nullptr;
}

void QXObjectBase::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
}

void QXObjectBase::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) { FreeSlots(keepSmallMap, deferred); }

void QXObjectBase::ClearWeakRefs() {
  MemFree(m_pWeakRefs);
  m_pWeakRefs = nullptr;
  m_numWeakRefs = 0;
}

RValue* QXObjectBase::GetDisposeSlot() { return nullptr; }
