// Collector-facing operations of the base object: marking, freeing of slots (also
// from the collector thread), weak-reference clearing and the dispose slot.
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/SlotRelease.h"
#include "Files/Code/WeakRef.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"

void QXObjectBase::RegisterWithCollector(int32_t kind) {
  GC_RegisterObject(this);
  m_kind = kind;
}

void QXObjectBase::GCRemember(QXObjectBase* obj, bool forced) {
  if (!obj) return;
  GCState& S = g_GC;
  if ((obj->m_flags & OBJFLAG_QUEUED) || obj->m_markStamp == S.stamp) return;
  if (!forced && obj->m_generation > S.oldestCollected) return;
  obj->m_flags |= OBJFLAG_QUEUED;
  if (S.markCount == S.markCapacity) {
    S.markCapacity = S.markCapacity ? S.markCapacity * 2 : 1;
    S.markStack = (GCMarkEntry*)MemRealloc_CodeMain(S.markStack, sizeof(GCMarkEntry) * (size_t)S.markCapacity);
  }
  S.markStack[S.markCount++] = GCMarkEntry{obj, forced};
}

void RValue_GCMarkFrom(const RValue* value, QXObjectBase*) {
  uint32_t k = value->kind & KIND_MASK;
  if ((k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR) && value->ptr)
    QXObjectBase::GCRemember((QXObjectBase*)value->ptr, false);
}

bool QXObjectBase::Mark(uint32_t* bitset, int bitsetSize) {
  GCState& S = g_GC;
  bool forced = S.forceFlag;
  S.forceFlag = false;
  if (!forced && m_generation > S.oldestCollected) return false;
  if (m_markStamp == S.stamp) return false;
  m_markStamp = S.stamp;
  ++S.markedCount;
  m_flags &= ~OBJFLAG_DISPOSED;
  if (m_kind == OBJECT_KIND_SCRIPTREF) {
    CScriptRef* method = static_cast<CScriptRef*>(this);
    RValue_GCMarkFrom(&method->m_scope, this);
    RValue_GCMarkFrom(&method->m_boundSelf, this);
    GCRemember(method->m_pStaticStruct, false);
  }
  if (m_gcIndex >= 0 && m_gcIndex < bitsetSize) bitset[m_gcIndex >> 5] |= 1u << (m_gcIndex & 31);
  GCRemember(m_pPrototype, false);
  if (m_pSlotMap) {
    // Slots lie anywhere in the slot pool and the objects they hold anywhere in memory:
    // each slot is fetched sixteen entries ahead and the object it holds eight ahead,
    // so that a big struct's members are waited for together rather than one by one.
    CSlotMap::Element* elements = m_pSlotMap->Elements();
    const int capacity = m_pSlotMap->Capacity();
    constexpr int kSlotAhead = 16, kObjectAhead = 8;
    for (int i = 0; i < capacity && i < kSlotAhead; ++i) {
      if (elements[i].hash) __builtin_prefetch(elements[i].v);
    }
    for (int i = 0; i < capacity; ++i) {
      if (i + kSlotAhead < capacity && elements[i + kSlotAhead].hash) __builtin_prefetch(elements[i + kSlotAhead].v);
      if (i + kObjectAhead < capacity && elements[i + kObjectAhead].hash) {
        const RValue* ahead = elements[i + kObjectAhead].v;
        const uint32_t k = ahead->kind & KIND_MASK;
        if ((k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR) && ahead->ptr)
          __builtin_prefetch(static_cast<const char*>(ahead->ptr) + 64);
      }
      if (elements[i].hash) RValue_GCMarkFrom(elements[i].v, this);
    }
  }
  if (m_pDense) {
    for (uint32_t i = 0; i < m_slotCount; ++i) RValue_GCMarkFrom(&m_pDense[i], this);
  }
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) GCRemember(m_pWeakRefs[i], false);
  return true;
}

bool QXObjectBase::MarkBit(uint32_t* bitset, int bitsetSize) {
  if (m_markStamp >= g_GC.stamp) return false;
  m_markStamp = g_GC.stamp;
  if (m_gcIndex >= 0 && m_gcIndex < bitsetSize) bitset[m_gcIndex >> 5] |= 1u << (m_gcIndex & 31);
  return true;
}

void QXObjectBase::MarkChildren(uint32_t* bitset, int bitsetSize) {
  if (m_pPrototype) m_pPrototype->MarkBit(bitset, bitsetSize);
  auto markValue = [bitset, bitsetSize](RValue* v) {
    uint32_t k = v->kind & KIND_MASK;
    if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->pObj) v->pObj->MarkBit(bitset, bitsetSize);
  };
  if (m_pSlotMap) m_pSlotMap->ForEach([&](int32_t, RValue* slot) { markValue(slot); });
  if (m_pDense) {
    for (uint32_t i = 0; i < m_slotCount; ++i) markValue(&m_pDense[i]);
  }
}

namespace {
inline bool IsDeferredKind(const RValue* v) {
  uint32_t k = v->kind & KIND_MASK;
  return k == VALUE_STRING || k == VALUE_ARRAY;
}
}  // namespace

void QXObjectBase::FreeSlots(bool keepSmallMap, GCDeferredList* deferred) {
  SlotRelease_Note();
  if (m_pDense) {
    bool queued = false;
    for (uint32_t i = 0; i < m_denseCapacity; ++i) {
      RValue* v = &m_pDense[i];
      if (deferred && IsDeferredKind(v)) {
        deferred->AddValue(v, false);
        queued = true;
      } else {
        RValue_Clear(v);
      }
    }
    // Queued values still live in the dense array: it goes with the arrays the
    // collector thread deletes after the game thread has applied them.
    if (queued) {
      deferred->AddBlock(m_pDense);
    } else {
      MemFree(m_pDense);
    }
    m_pDense = nullptr;
    m_slotCount = 0;
    m_denseCapacity = 0;
  }
  CInstance* inst = m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(this) : nullptr;
  if (inst) inst->m_slotCache.Clear();
  if (m_pSlotMap) {
    m_pSlotMap->ForEach([deferred, inst](int32_t, RValue* slot) {
      const bool inlineSlot = inst && inst->IsInlineSlot(slot);
      if (deferred && IsDeferredKind(slot)) {
        // The record goes before the deferred values are released: an inline value
        // moves to a pool slot of its own first.
        if (inlineSlot) {
          RValue* moved = (RValue*)ObjectSlotPool_Alloc();
          std::memcpy((void*)moved, (const void*)slot, sizeof(RValue));
          RValue_InitWords(slot, VALUE_UNSET, 0);
          slot = moved;
        }
        deferred->AddValue(slot, true);
        return;
      }
      RValue_Clear(slot);
      if (inlineSlot) return;
      if (deferred) {
        deferred->AddFreeSlot(slot);
      } else {
        ObjectSlotPool_Free(slot);
      }
    });
    if (inst) inst->m_inlineFree = (uint8_t)((1u << CInstance::kInlineSlots) - 1);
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
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) {
    if (m_pWeakRefs[i]) m_pWeakRefs[i]->m_pTarget = nullptr;
  }
  MemFree(m_pWeakRefs);
  m_pWeakRefs = nullptr;
  m_numWeakRefs = 0;
}

RValue* QXObjectBase::GetDisposeSlot() {
  if (!g_GCFlags.mainLoopRunning) return nullptr;
  int id = GC_DisposeVarId();
  if (id < 0) return nullptr;
  RValue* slot = nullptr;
  if (m_pDense) {
    if ((uint32_t)id < m_slotCount) slot = &m_pDense[id];
  } else {
    slot = FindSlot(id);
  }
  if (slot && (slot->kind & KIND_MASK) == VALUE_OBJECT) return slot;
  return nullptr;
}
