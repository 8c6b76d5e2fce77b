// The data-structure built-ins of ds_list, ds_map, ds_stack, ds_queue and ds_priority,
// the shared ones, the compiled-code entry points of ds_stack and the registration of
// the group (the grid built-ins are in Function_DSGrid.cpp).
#include "Files/Function/Function_DataStructures.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Run/Options.h"
#include "Files/Support/DS_Internal.h"
#include "Platform/MemoryManager.h"

RValue* DS_PadArgs(RValue* padded, int argc, const RValue* args, int n) {
  for (int i = 0; i < n; ++i) {
    if (i < argc) {
      std::memcpy(&padded[i], &args[i], sizeof(RValue));
    } else {
      RValue_InitUndefined(&padded[i]);
    }
  }
  return padded;
}

void DS_SetResultText(RValue* result, char* text) {
  RValue_SetStringCopy(result, text ? text : "");
  MemFree(text);
}

namespace {
// The container an argument names, or null after the missing-structure error.
template <typename T>
T* ContainerArg(const RValue* args, int i, int kind) {
  T* c = static_cast<T*>(DsTable_Find(kind, QXGetArgInt32(args, i)));
  if (!c) DS_ReportMissing();
  return c;
}
CDS_List* ListArg(const RValue* args, int i) { return ContainerArg<CDS_List>(args, i, DS_KIND_LIST); }
CDS_Map* MapArg(const RValue* args, int i) { return ContainerArg<CDS_Map>(args, i, DS_KIND_MAP); }
CDS_Stack* StackArg(const RValue* args, int i) { return ContainerArg<CDS_Stack>(args, i, DS_KIND_STACK); }
CDS_Queue* QueueArg(const RValue* args, int i) { return ContainerArg<CDS_Queue>(args, i, DS_KIND_QUEUE); }
CDS_Priority* PriorityArg(const RValue* args, int i) { return ContainerArg<CDS_Priority>(args, i, DS_KIND_PRIORITY); }

// Destroy built-ins of the kinds without a cascade: the slot empties.
void DestroySlot(int kind, const RValue* args) {
  const int h = QXGetArgInt32(args, 0);
  void* c = DsTable_Find(kind, h);
  if (!c) {
    DS_ReportMissing();
    return;
  }
  switch (kind) {
    case DS_KIND_STACK:
      delete static_cast<CDS_Stack*>(c);
      break;
    case DS_KIND_QUEUE:
      delete static_cast<CDS_Queue*>(c);
      break;
    default:
      delete static_cast<CDS_Priority*>(c);
      break;
  }
  DsTable_Release(kind, h);
}

void SetBool(RValue& result, bool b) { RValue_SetBool(&result, b); }
void SetReal(RValue& result, double d) { RValue_SetReal(&result, d); }
}  // namespace

// --- shared ---------------------------------------------------------------------------------------

void F_DsSetPrecision(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  g_DsPrecision = std::fabs(QXGetArgReal(args, 0));
}

void F_DsExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  const int h = QXGetArgInt32(args, 0);
  const int kind = QXGetArgInt32(args, 1);
  SetReal(result, (kind >= DS_KIND_MAP && kind <= DS_KIND_PRIORITY && DsTable_Find(kind, h)) ? 1 : 0);
}

// --- ds_stack -------------------------------------------------------------------------------------

void F_DsStackCreate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  SetReal(result, DsTable_Insert(DS_KIND_STACK, new CDS_Stack()));
}
void F_DsStackDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DestroySlot(DS_KIND_STACK, args);
}
void F_DsStackClear(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Stack* s = StackArg(args, 0)) s->Clear();
}
void F_DsStackCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Stack* d = StackArg(args, 0);
  if (!d) return;
  if (CDS_Stack* s = StackArg(args, 1)) d->CopyFrom(s);
}
void F_DsStackSize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Stack* s = StackArg(args, 0)) SetReal(result, s->m_count);
}
void F_DsStackEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Stack* s = StackArg(args, 0)) SetReal(result, s->m_count == 0 ? 1 : 0);
}
void F_DsStackPush(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { KTS_ds_stack_push(argc, args); }
void F_DsStackPop(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Stack* s = StackArg(args, 0)) s->Pop(&result);
}
void F_DsStackTop(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  CDS_Stack* s = StackArg(args, 0);
  if (s && s->m_count > 0) DS_CopyOut(&result, &s->m_pSlots[s->m_count - 1]);
}
void F_DsStackWrite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Stack* s = StackArg(args, 0)) DS_SetResultText(&result, s->WriteText());
}
void F_DsStackRead(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Stack* s = StackArg(args, 0);
  if (!s) return;
  const char* text = QXGetArgString(args, 1);
  s->ReadText(text, argc > 2 && QXGetArgInt32(args, 2) > 0);
}

int KTS_ds_stack_create() { return DsTable_Insert(DS_KIND_STACK, new CDS_Stack()); }

RValue* KTS_ds_stack_pop(int handle) {
  // Game thread only: the popped value lives here until the next pop.
  static RValue s_popped = {};
  static RValue s_undefined = {};
  RValue_InitUndefined(&s_undefined);
  CDS_Stack* s = static_cast<CDS_Stack*>(DsTable_Find(DS_KIND_STACK, handle));
  if (!s) {
    DS_ReportMissing();
    return nullptr;
  }
  if (s->m_count == 0) return &s_undefined;
  s->Pop(&s_popped);
  return &s_popped;
}

void KTS_ds_stack_push(int argc, RValue* args) {
  CDS_Stack* s = argc >= 2 ? static_cast<CDS_Stack*>(DsTable_Find(DS_KIND_STACK, QXGetArgInt32(args, 0))) : nullptr;
  if (!s) {
    DS_ReportMissing();
    return;
  }
  for (int i = 1; i < argc; ++i) s->Push(&args[i]);
}

// --- ds_queue -------------------------------------------------------------------------------------

void F_DsQueueCreate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  SetReal(result, DsTable_Insert(DS_KIND_QUEUE, new CDS_Queue()));
}
void F_DsQueueDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DestroySlot(DS_KIND_QUEUE, args);
}
void F_DsQueueClear(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Queue* q = QueueArg(args, 0)) q->Clear();
}
void F_DsQueueCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Queue* d = QueueArg(args, 0);
  if (!d) return;
  if (CDS_Queue* s = QueueArg(args, 1)) d->CopyFrom(s);
}
void F_DsQueueSize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Queue* q = QueueArg(args, 0)) SetReal(result, q->Size());
}
void F_DsQueueEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Queue* q = QueueArg(args, 0)) SetReal(result, q->Size() == 0 ? 1 : 0);
}
void F_DsQueueEnqueue(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 2) return;
  CDS_Queue* q = QueueArg(args, 0);
  if (!q) return;
  for (int i = 1; i < argc; ++i) q->Enqueue(&args[i]);
}
void F_DsQueueDequeue(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Queue* q = QueueArg(args, 0)) q->Dequeue(&result);
}
void F_DsQueueHead(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  CDS_Queue* q = QueueArg(args, 0);
  if (q && q->Size() > 0) DS_CopyOut(&result, &q->m_pSlots[q->m_head]);
}
void F_DsQueueTail(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  CDS_Queue* q = QueueArg(args, 0);
  if (q && q->Size() > 0) DS_CopyOut(&result, &q->m_pSlots[q->m_tail - 1]);
}
void F_DsQueueWrite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Queue* q = QueueArg(args, 0)) DS_SetResultText(&result, q->WriteText());
}
void F_DsQueueRead(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Queue* q = QueueArg(args, 0);
  if (!q) return;
  const char* text = QXGetArgString(args, 1);
  q->ReadText(text, argc > 2 && QXGetArgInt32(args, 2) > 0);
}

// --- ds_list --------------------------------------------------------------------------------------

void F_DsListCreate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { SetReal(result, DsList_Create()); }

void F_DsListDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  const int h = QXGetArgInt32(args, 0);
  DsMutexScope lock;
  // An emptied slot inside the table is no error; a handle outside it is.
  if (h < 0 || h >= g_DsTables[DS_KIND_LIST].count) {
    DS_ReportMissing();
    return;
  }
  DsList_Destroy(h);
}

void F_DsListClear(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_List* l = ListArg(args, 0)) l->Clear();
}

void F_DsListCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_List* d = ListArg(args, 0);
  if (!d) return;
  if (CDS_List* s = ListArg(args, 1)) d->CopyFrom(s);
}

void F_DsListSize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  SetReal(result, 0);
  if (CDS_List* l = ListArg(args, 0)) SetReal(result, l->m_size);
}

void F_DsListEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_List* l = ListArg(args, 0)) SetReal(result, l->m_size == 0 ? 1 : 0);
}

void F_DsListAdd(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  CDS_List* l = argc >= 2 ? DsList_Find(QXGetArgInt32(args, 0)) : nullptr;
  if (!l) {
    DS_ReportMissing();
    return;
  }
  for (int i = 1; i < argc; ++i) l->Add(&args[i]);
}

void F_DsListInsert(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  const int p = QXGetArgInt32(args, 1);
  l->Insert(p, &args[2]);
}

void F_DsListReplace(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  const int p = QXGetArgInt32(args, 1);
  l->Replace(p, &args[2]);
}

void F_DsListDelete(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  l->Delete(QXGetArgInt32(args, 1));
}

void F_DsListFindIndex(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  if (CDS_List* l = ListArg(args, 0)) SetReal(result, l->FindIndex(&args[1]));
}

void F_DsListFindValue(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  if (const RValue* e = l->GetItem(QXGetArgInt32(args, 1))) DS_CopyOut(&result, e);
}

namespace {
void ListMarkQuery(RValue& result, int argc, RValue* args, uint32_t mark) {
  DS_ARGS(2);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  if (const RValue* e = l->GetItem(QXGetArgInt32(args, 1))) SetBool(result, (RValue_KindMarks(*e) & mark) != 0);
}

void ListMark(RValue& result, int argc, RValue* args, uint32_t mark) {
  DS_ARGS(2);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  SetReal(result, -1);
  const int p = QXGetArgInt32(args, 1);
  if (l->Mark(p, mark)) DS_CopyOut(&result, l->GetItem(p));
}
}  // namespace

void F_DsListIsMap(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListMarkQuery(result, argc, args, DS_MARK_MAP);
}
void F_DsListIsList(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListMarkQuery(result, argc, args, DS_MARK_LIST);
}
void F_DsListMarkAsList(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListMark(result, argc, args, DS_MARK_LIST);
}
void F_DsListMarkAsMap(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListMark(result, argc, args, DS_MARK_MAP);
}

void F_DsListSort(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  l->Sort(QXGetArgBool(args, 1));
}

void F_DsListShuffle(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_List* l = ListArg(args, 0)) l->Shuffle();
}

void F_DsListWrite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_List* l = ListArg(args, 0)) DS_SetResultText(&result, l->WriteText());
}

void F_DsListRead(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  const char* text = QXGetArgString(args, 1);
  l->ReadText(text, argc == 3 && QXGetArgInt32(args, 2) > 0);
}

namespace {
enum SetResult { SET_NONE, SET_POST, SET_PRE };
void ListSet(RValue& result, int argc, RValue* args, SetResult kind) {
  DS_ARGS(3);
  CDS_List* l = ListArg(args, 0);
  if (!l) return;
  const int p = QXGetArgInt32(args, 1);
  if (p < 0) {
    if (kind == SET_NONE) {
      Console_DebugPrintf("LIST %d index is negative (%d)\n", QXGetArgInt32(args, 0), p);
      return;
    }
    ReportRuntimeError("DS_LIST index is negative (%d)\n", p);
    if (kind == SET_PRE) RValue_Assign(&result, &args[2]);
    return;
  }
  // A position this far out would ask for more memory than any list may have.
  if (p >= DS_MAX_ELEMENTS) {
    ReportRuntimeError("DS_LIST index is too large (%d)\n", p);
    return;
  }
  l->Set(p, &args[2], kind == SET_POST ? &result : nullptr);
  if (kind == SET_POST) RValue_SetKindMarks(&result, 0);
  if (kind == SET_PRE) RValue_Assign(&result, &args[2]);
}
}  // namespace

void F_DsListSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListSet(result, argc, args, SET_NONE);
}
void F_DsListSetPost(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListSet(result, argc, args, SET_POST);
}
void F_DsListSetPre(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ListSet(result, argc, args, SET_PRE);
}

// --- ds_map ---------------------------------------------------------------------------------------
// Every map built-in holds the "DsMutex" for its whole run.

void F_DsMapCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const int buckets = argc >= 1 ? QXGetArgInt32(args, 0) : 256;
  SetReal(result, DsTable_Insert(DS_KIND_MAP, new CDS_Map(buckets)));
}

void F_DsMapDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  const int h = QXGetArgInt32(args, 0);
  if (h < 0 || h >= g_DsTables[DS_KIND_MAP].count) {
    DS_ReportMissing();
    return;
  }
  DsMap_Destroy(h);
}

void F_DsMapClear(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) m->Clear();
}

void F_DsMapCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  CDS_Map* d = MapArg(args, 0);
  if (!d) return;
  if (CDS_Map* s = MapArg(args, 1)) d->CopyFrom(s);
}

void F_DsMapSize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) SetReal(result, m->Size());
}

void F_DsMapEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) SetReal(result, m->Size() == 0 ? 1 : 0);
}

void F_DsMapAdd(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) SetReal(result, m->Add(&args[1], &args[2]) ? 1 : 0);
}

void F_DsMapSet(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) m->Set(&args[1], &args[2], nullptr);
}

void F_DsMapSetPre(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  RValue_Assign(&result, &args[2]);
  m->Set(&args[1], &args[2], nullptr);
}

void F_DsMapSetPost(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  m->Set(&args[1], &args[2], &result);
  RValue_SetKindMarks(&result, 0);
}

namespace {
// ds_map_add_list and ds_map_add_map take only a plain real naming an existing container.
void AddNested(RValue& result, int argc, RValue* args, int kind) {
  DS_ARGS(3);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  const RValue* v = &args[2];
  if (v->kind != VALUE_REAL || !DsTable_Find(kind, Real_TruncInt32(v->val))) {
    ReportRuntimeError(kind == DS_KIND_LIST ? "Invalid list index for value" : "Invalid map index for value");
    return;
  }
  RValue marked = *v;
  RValue_SetKindMarks(&marked, kind == DS_KIND_LIST ? DS_MARK_LIST : DS_MARK_MAP);
  SetReal(result, m->Add(&args[1], &marked) ? 1 : 0);
}

void ReplaceNested(RValue& result, int argc, RValue* args, int kind) {
  DS_ARGS(3);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  const int h = QXGetArgInt32(args, 2);
  if (!DsTable_Find(kind, h)) {
    ReportRuntimeError(kind == DS_KIND_LIST ? "Invalid list index for value" : "Invalid map index for value");
    return;
  }
  if (kind == DS_KIND_MAP && DsMap_Get(h) == m) {
    ReportRuntimeError("Unable to use same map for replace");
    return;
  }
  RValue marked = args[2];
  RValue_SetKindMarks(&marked, kind == DS_KIND_LIST ? DS_MARK_LIST : DS_MARK_MAP);
  SetReal(result, m->Replace(&args[1], &marked) ? 1 : 0);
}
}  // namespace

void F_DsMapAddList(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  AddNested(result, argc, args, DS_KIND_LIST);
}
void F_DsMapAddMap(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  AddNested(result, argc, args, DS_KIND_MAP);
}

void F_DsMapReplace(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) SetReal(result, m->Replace(&args[1], &args[2]) ? 1 : 0);
}
void F_DsMapReplaceList(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ReplaceNested(result, argc, args, DS_KIND_LIST);
}
void F_DsMapReplaceMap(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ReplaceNested(result, argc, args, DS_KIND_MAP);
}

void F_DsMapDelete(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) m->Delete(&args[1]);
}

void F_DsMapExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) SetReal(result, m->Find(&args[1]) ? 1 : 0);
}

namespace {
void MapArray(RValue& result, QXObjectBase* self, int argc, RValue* args, bool keys) {
  DS_ARGS(1);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  int index = 0;
  if (argc >= 2) {
    if ((args[1].kind & KIND_MASK) != VALUE_ARRAY) {
      ReportRuntimeError("expected array got %s\n", RValue_KindName(&args[1]));
      return;
    }
    RValue_Assign(&result, &args[1]);
    index = args[1].pArray ? args[1].pArray->m_length : 0;
  }
  for (const CHashNode* n = m->FindFirst(); n; n = m->FindNext(n)) {
    if (keys) {
      RValue key = n->key;
      RValue_SetKindMarks(&key, 0);
      RefArray_SetElement(&result, &key, self, index++);
    } else {
      RefArray_SetElement(&result, &n->value, self, index++);
    }
  }
}
}  // namespace

void F_DsMapKeysToArray(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args) {
  MapArray(result, self, argc, args, true);
}
void F_DsMapValuesToArray(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args) {
  MapArray(result, self, argc, args, false);
}

void F_DsMapFindValue(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  if (const CHashNode* n = m->Find(&args[1])) DS_CopyOut(&result, &n->value);
}

namespace {
void MapMarkQuery(RValue& result, int argc, RValue* args, uint32_t mark) {
  DS_ARGS(2);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  if (const CHashNode* n = m->Find(&args[1])) SetBool(result, (RValue_KindMarks(n->value) & mark) != 0);
}

void MapKeyOut(RValue& result, const CHashNode* n) {
  if (n) DS_CopyOut(&result, &n->key);
}
}  // namespace

void F_DsMapIsMap(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  MapMarkQuery(result, argc, args, DS_MARK_MAP);
}
void F_DsMapIsList(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  MapMarkQuery(result, argc, args, DS_MARK_LIST);
}

void F_DsMapFindPrevious(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  if (const CHashNode* n = m->FindByWalk(&args[1])) MapKeyOut(result, m->FindPrevious(n));
}

void F_DsMapFindNext(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  if (const CHashNode* n = m->FindByWalk(&args[1])) MapKeyOut(result, m->FindNext(n));
}

void F_DsMapFindFirst(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) MapKeyOut(result, m->FindFirst());
}

void F_DsMapFindLast(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) MapKeyOut(result, m->FindLast());
}

void F_DsMapWrite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DsMutexScope lock;
  if (CDS_Map* m = MapArg(args, 0)) DS_SetResultText(&result, m->WriteText());
}

void F_DsMapRead(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  DsMutexScope lock;
  CDS_Map* m = MapArg(args, 0);
  if (!m) return;
  const char* text = QXGetArgString(args, 1);
  m->ReadText(text);
}

// --- ds_priority ----------------------------------------------------------------------------------

void F_DsPriorityCreate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  SetReal(result, DsTable_Insert(DS_KIND_PRIORITY, new CDS_Priority()));
}
void F_DsPriorityDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  DestroySlot(DS_KIND_PRIORITY, args);
}
void F_DsPriorityClear(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Priority* q = PriorityArg(args, 0)) q->Clear();
}
void F_DsPriorityCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Priority* d = PriorityArg(args, 0);
  if (!d) return;
  if (CDS_Priority* s = PriorityArg(args, 1)) d->CopyFrom(s);
}
void F_DsPrioritySize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Priority* q = PriorityArg(args, 0)) SetReal(result, q->m_count);
}
void F_DsPriorityEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Priority* q = PriorityArg(args, 0)) SetReal(result, q->m_count == 0 ? 1 : 0);
}
void F_DsPriorityAdd(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  if (CDS_Priority* q = PriorityArg(args, 0)) q->Add(&args[1], &args[2]);
}
void F_DsPriorityChangePriority(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  CDS_Priority* q = PriorityArg(args, 0);
  if (!q) return;
  const int i = q->FindValue(&args[1]);
  if (i >= 0) DS_Assign(&q->m_pPriorities[i], &args[2], &q->m_pProxy, DS_KIND_PRIORITY, q);
}
void F_DsPriorityFindPriority(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Priority* q = PriorityArg(args, 0);
  if (!q) return;
  const int i = q->FindValue(&args[1]);
  if (i >= 0) DS_CopyOut(&result, &q->m_pPriorities[i]);
}
void F_DsPriorityDeleteValue(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  if (CDS_Priority* q = PriorityArg(args, 0)) q->RemoveAt(q->FindValue(&args[1]));
}

namespace {
void PriorityTake(RValue& result, int argc, RValue* args, bool highest, bool remove) {
  DS_ARGS(1);
  CDS_Priority* q = PriorityArg(args, 0);
  if (!q) return;
  if (remove) SetReal(result, 0);
  const int i = q->FindExtreme(highest);
  if (i < 0) return;
  DS_CopyOut(&result, &q->m_pValues[i]);
  if (remove) q->RemoveAt(i);
}
}  // namespace

void F_DsPriorityDeleteMin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  PriorityTake(result, argc, args, false, true);
}
void F_DsPriorityFindMin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  PriorityTake(result, argc, args, false, false);
}
void F_DsPriorityDeleteMax(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  PriorityTake(result, argc, args, true, true);
}
void F_DsPriorityFindMax(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  PriorityTake(result, argc, args, true, false);
}
void F_DsPriorityWrite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Priority* q = PriorityArg(args, 0)) DS_SetResultText(&result, q->WriteText());
}
void F_DsPriorityRead(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Priority* q = PriorityArg(args, 0);
  if (!q) return;
  const char* text = QXGetArgString(args, 1);
  q->ReadText(text, argc > 2 && QXGetArgBool(args, 2));
}

// --- registration ---------------------------------------------------------------------------------

void InitDataStructureFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
#define KW_DS_BUILTIN_ENTRY(name, fn, argc) {name, fn, argc},
  static const Entry kEntries[] = {KW_DS_BUILTINS(KW_DS_BUILTIN_ENTRY)};
#undef KW_DS_BUILTIN_ENTRY
  static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == DS_BUILTIN_COUNT, "the data-structure group");
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
  // Release mode swaps the grid accessors for forms without handle and range messages.
  Options_AddReleaseModeSwap("ds_grid_get", F_DsGridGet, F_DsGridGetFast);
  Options_AddReleaseModeSwap("ds_grid_set", F_DsGridSet, F_DsGridSetFast);
}
