// With-loops over instance targets: selecting the targets, the visiting order and
// what happens to self and other.
#include "Files/Code/With.h"

#include <cstring>
#include <initializer_list>

#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {
// The list of a single target: the body runs once and Next finds the null at once.
// Shared, never freed, so that with(self) and with(struct) allocate nothing.
QXObjectBase* s_singleList[1] = {nullptr};

constexpr int WITH_TARGET_SELF_ALIAS = -6;
constexpr int WITH_TARGET_NONE_7 = -7;

inline bool IsActive(const CInstance* inst) { return (inst->m_instFlags & INSTFLAG_INACTIVE_MASK) == 0; }

void FreeList(WithIterator* it) {
  if (it->list && it->list != s_singleList) MemFree(it->list);
  it->list = it->cursor = nullptr;
}

int BeginSingle(WithIterator* it, QXObjectBase** self, QXObjectBase** other, QXObjectBase* newSelf) {
  *self = newSelf;
  *other = it->savedSelf;
  it->list = s_singleList;
  it->cursor = s_singleList + 1;
  return 1;
}

// Targets collected into list[1 .. n]; list[n] becomes self and the cursor stands
// after list[n - 1], so the body sees tn, t(n-1) .. t1.
int BeginCollected(WithIterator* it, QXObjectBase** self, QXObjectBase** other, QXObjectBase** list, int n) {
  if (n == 0) {
    MemFree(list);
    return 0;
  }
  list[0] = nullptr;
  *self = list[n];
  *other = it->savedSelf;
  it->list = list;
  it->cursor = list + n;
  return n;
}

QXObjectBase** AllocList(int capacity) {
  return (QXObjectBase**)MemAlloc_CodeMain(sizeof(QXObjectBase*) * ((size_t)capacity + 1));
}

int BeginAll(WithIterator* it, QXObjectBase** self, QXObjectBase** other) {
  if (!g_Room.current || g_Room.current->m_active.count == 0) return 0;
  QXObjectBase** list = AllocList(g_Room.current->m_active.count);
  int n = 0;
  for (CInstance* inst = g_Room.current->m_active.head; inst; inst = inst->m_pRoomNext) {
    if (IsActive(inst)) list[++n] = inst;
  }
  return BeginCollected(it, self, other, list, n);
}

bool MatchesObject(const CInstance* inst, int objectIndex) {
  CObject* o = inst->m_pObject;
  return o && (o->m_index == objectIndex || Object_IsChildOf(o, objectIndex));
}

// Appends to list[1 .. n]; an instance already there moves to the end.
void AppendMovingToEnd(QXObjectBase** list, int* n, CInstance* inst) {
  for (int i = 1; i <= *n; ++i) {
    if (list[i] == inst) {
      std::memmove(&list[i], &list[i + 1], sizeof(QXObjectBase*) * (size_t)(*n - i));
      --*n;
      break;
    }
  }
  list[++*n] = inst;
}

int BeginObject(WithIterator* it, QXObjectBase** self, QXObjectBase** other, int objectIndex) {
  CObject* o = Object_FindByIndex(objectIndex);
  if (!o) return 0;
  const int capacity = o->m_allInstances.count + g_Instances.pendingObjectChange.count + g_Instances.pendingActivation.count;
  if (capacity == 0) return 0;
  QXObjectBase** list = AllocList(capacity);
  int n = 0;
  // The object's list holds each instance once; only the pending lists can repeat one.
  for (CObjectInstanceNode* node = o->m_allInstances.first; node; node = node->next) {
    if (IsActive(node->inst)) list[++n] = node->inst;
  }
  for (const InstanceArray* pending : {&g_Instances.pendingObjectChange, &g_Instances.pendingActivation}) {
    for (int i = 0; i < pending->count; ++i) {
      CInstance* inst = pending->items[i];
      if (IsActive(inst) && MatchesObject(inst, objectIndex)) AppendMovingToEnd(list, &n, inst);
    }
  }
  return BeginCollected(it, self, other, list, n);
}

int BeginNumber(WithIterator* it, QXObjectBase** self, QXObjectBase** other, int target) {
  if (target == TARGET_SELF || target == WITH_TARGET_SELF_ALIAS) return BeginSingle(it, self, other, *self);
  if (target == TARGET_OTHER) return BeginSingle(it, self, other, it->savedOther);
  if (target == TARGET_ALL) return BeginAll(it, self, other);
  if (target == TARGET_NOONE || target == TARGET_GLOBAL || target == WITH_TARGET_NONE_7) return -1;
  // Every other negative number names nothing, -9 included: a number is never taken
  // for an object.
  if (target < 0) return 0;
  if (target < INSTANCE_ID_BASE) return BeginObject(it, self, other, target);
  CInstance* inst = CInstance_FindById(target);
  if (!inst || !IsActive(inst)) return 0;
  return BeginSingle(it, self, other, inst);
}
}  // namespace

int WithIterator_Begin(WithIterator* it, QXObjectBase** self, QXObjectBase** other, const RValue* target) {
  it->savedSelf = *self;
  it->savedOther = *other;
  it->list = it->cursor = nullptr;
  switch (target->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return BeginNumber(it, self, other, RValue_ToInt32(target));
    case VALUE_UNDEFINED:
      return -1;
    case VALUE_OBJECT:
      // An object value without an object (a lookup that found nothing) names nothing.
      if (!target->pObj) return 0;
      return BeginSingle(it, self, other, target->pObj);
    default:
      // With errors suppressed the error returns: the loop then visits nothing.
      ReportRuntimeError("invalid with reference");
      return 0;
  }
}

bool WithIterator_Next(WithIterator* it, QXObjectBase** self) {
  if (!it->cursor || it->cursor <= it->list) return false;
  --it->cursor;
  QXObjectBase* next = *it->cursor;
  if (!next) return false;
  *self = next;
  return true;
}

void WithIterator_End(WithIterator* it, QXObjectBase** self, QXObjectBase** other) {
  FreeList(it);
  *self = it->savedSelf;
  *other = it->savedOther;
}

void WithIterator_Destroy(WithIterator* it) { FreeList(it); }
