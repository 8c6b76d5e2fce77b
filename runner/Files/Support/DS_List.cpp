// ds_list: a growable sequence of values addressed by position.
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

void DS_ReportMissing() { ReportRuntimeError("Data structure with index does not exist."); }

namespace {
// A value that lives in the block about to move is copied out first.
struct StableSource {
  RValue copy;
  const RValue* value;
  bool held = false;
  StableSource(const RValue* v, const RValue* block, int64_t count) : value(v) {
    if (block && v >= block && v < block + count) {
      RValue_CopyInit(&copy, v);
      value = &copy;
      held = true;
    }
  }
  ~StableSource() {
    if (held) RValue_DestroyNoThrow(&copy);
  }
  StableSource(const StableSource&) = delete;
  StableSource& operator=(const StableSource&) = delete;
};

struct SortContext {
  const RValue* elements;
  int sign;
};
bool ElementBefore(const void* context, int32_t i, int32_t j) {
  const SortContext* c = (const SortContext*)context;
  return DS_Compare(&c->elements[i], &c->elements[j]) * c->sign < 0;
}
}  // namespace

CDS_List::~CDS_List() {
  DS_FreeValues(m_pElements, m_capacity);
  m_pElements = nullptr;
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_List::Grow(int slots) {
  m_pElements = DS_ReallocValues(m_pElements, m_capacity, slots);
  m_capacity = slots;
}

RValue* CDS_List::GetItem(int position) const {
  return (position >= 0 && position < m_size) ? &m_pElements[position] : nullptr;
}

void CDS_List::AddSlow(const RValue* value) {
  StableSource source(value, m_pElements, m_capacity);
  if (m_size >= m_capacity) {
    const int step = m_capacity / 8 > 16 ? m_capacity / 8 : 16;
    Grow(m_size + step);
  }
  DS_Assign(&m_pElements[m_size], source.value, &m_pProxy, DS_KIND_LIST, this);
  ++m_size;
}

void CDS_List::Insert(int position, const RValue* value) {
  if (position < 0 || position > m_size) return;
  StableSource source(value, m_pElements, m_capacity);
  if (m_size >= m_capacity) Grow(m_size + 16);
  // The spare slot at the end holds no counted value; it is overwritten by the move.
  std::memmove(&m_pElements[position + 1], &m_pElements[position], sizeof(RValue) * (size_t)(m_size - position));
  DS_CopyInit(&m_pElements[position], source.value, &m_pProxy, DS_KIND_LIST, this);
  ++m_size;
}

void CDS_List::Replace(int position, const RValue* value) {
  if (position < 0 || position >= m_size) return;
  DS_Assign(&m_pElements[position], value, &m_pProxy, DS_KIND_LIST, this);
}

void CDS_List::Delete(int position) {
  if (position < 0 || position >= m_size) return;
  RValue_FreeIfCounted(&m_pElements[position]);
  std::memmove(&m_pElements[position], &m_pElements[position + 1], sizeof(RValue) * (size_t)(m_size - position - 1));
  RValue_InitReal(&m_pElements[m_size - 1], 0.0);
  --m_size;
}

bool CDS_List::Set(int position, const RValue* value, RValue* previous) {
  if (position < 0) return false;
  StableSource source(value, m_pElements, m_capacity);
  if (position >= m_size) m_size = position + 1;
  if (m_size >= m_capacity) Grow(m_size + 16);
  if (previous) RValue_Assign(previous, &m_pElements[position]);
  DS_Assign(&m_pElements[position], source.value, &m_pProxy, DS_KIND_LIST, this);
  return true;
}

int CDS_List::FindIndex(const RValue* value) const {
  for (int i = 0; i < m_size; ++i) {
    if (DS_Equal(&m_pElements[i], value)) return i;
  }
  return -1;
}

void CDS_List::Sort(bool ascending) {
  if (m_size < 2) return;
  int32_t* order = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)m_size);
  for (int32_t i = 0; i < m_size; ++i) order[i] = i;
  const SortContext context{m_pElements, ascending ? 1 : -1};
  try {
    DS_SortPositions(order, m_size, ElementBefore, &context);
  } catch (...) {
    MemFree(order);
    throw;
  }
  DS_Permute(m_pElements, order, m_size);
  MemFree(order);
}

void CDS_List::Shuffle() {
  if (m_size <= 0) return;
  const int64_t swaps = 8 * (int64_t)m_size;
  for (int64_t i = 1; i <= swaps; ++i) {
    const int a = (int)Random_IntBelow(m_size);
    const int b = (int)Random_IntBelow(m_size);
    if (a < 0 || a >= m_size) Console_DebugPrintf("ind1=%d", a);
    if (b < 0 || b >= m_size) Console_DebugPrintf("ind2=%d", b);
    if (a == b || a < 0 || b < 0 || a >= m_size || b >= m_size) continue;
    const RValue t = m_pElements[a];
    m_pElements[a] = m_pElements[b];
    m_pElements[b] = t;
  }
}

bool CDS_List::Mark(int position, uint32_t mark) {
  RValue* e = GetItem(position);
  if (!e) return false;
  RValue_SetKindMarks(e, RValue_KindMarks(*e) | mark);
  return true;
}

void CDS_List::Clear() {
  DsMutexScope lock;
  const uint32_t was = m_stamp;
  m_stamp = 1;
  for (int i = 0; i < m_size; ++i) {
    DS_DestroyMarked(&m_pElements[i]);
    RValue_Clear(&m_pElements[i]);
  }
  m_size = 0;
  DS_ReleaseProxy(&m_pProxy);
  m_stamp = was;
}

void CDS_List::CopyFrom(const CDS_List* source) {
  if (source == this) return;
  RValue* copy = DS_AllocValues(source->m_capacity);
  DS_InheritProxy(&m_pProxy, source->m_pProxy, DS_KIND_LIST, this);
  for (int i = 0; i < source->m_capacity; ++i) {
    DS_CopyInit(&copy[i], &source->m_pElements[i], &m_pProxy, DS_KIND_LIST, this);
  }
  DS_FreeValues(m_pElements, m_capacity);
  m_pElements = copy;
  m_capacity = source->m_capacity;
  m_size = source->m_size;
}

char* CDS_List::WriteText() const {
  CStream stream;
  stream.WriteInteger(303);
  stream.WriteInteger(m_size);
  for (int i = 0; i < m_size; ++i) WriteValue(&stream, &m_pElements[i]);
  return DS_StreamText(&stream);
}

bool CDS_List::ReadText(const char* text, bool legacy) {
  CStream stream;
  int version;
  if (!DS_OpenText(&stream, text, 301, &version)) return false;
  DSValueReader reader(&stream, DsLayoutOf(version, legacy));
  const int32_t n = reader.ReadInteger();
  if (!reader.TakeCount(n)) return false;
  RValue* values = DS_AllocValues(n);
  for (int32_t i = 0; i < n; ++i) reader.Read(&values[i]);
  if (reader.Failed()) {
    DS_FreeValues(values, n);
    return false;
  }
  Clear();
  DS_FreeValues(m_pElements, m_capacity);
  m_pElements = values;
  m_capacity = n;
  m_size = n;
  DS_AdoptCollectables(values, n, &m_pProxy, DS_KIND_LIST, this);
  return true;
}

// --- engine functions -------------------------------------------------------------------------

CDS_List* DsList_Find(int handle) { return static_cast<CDS_List*>(DsTable_Find(DS_KIND_LIST, handle)); }

CDS_List* DsList_Get(int handle) {
  CDS_List* list = DsList_Find(handle);
  if (!list) DS_ReportMissing();
  return list;
}

bool DsList_Exists(int handle) { return DsList_Find(handle) != nullptr; }

int DsList_Create() { return DsTable_Insert(DS_KIND_LIST, new CDS_List()); }

void DsList_Destroy(int handle) {
  DsMutexScope lock;
  CDS_List* list = DsList_Find(handle);
  if (!list) return;
  list->m_stamp = 1;
  list->Clear();
  delete list;
  DsTable_Release(DS_KIND_LIST, handle);
}

void DsList_AddValue(int handle, const RValue* value) {
  if (CDS_List* list = DsList_Find(handle)) list->Add(value);
}

void DsList_AddInt64(int handle, int64_t value) {
  CDS_List* list = DsList_Get(handle);
  if (!list) return;
  RValue v;
  RValue_InitInt64(&v, value);
  list->Add(&v);
}

void DsList_AddMapLocked(int handle, int map) {
  DsMutexScope lock;
  CDS_List* list = DsList_Get(handle);
  if (!list) return;
  RValue v;
  RValue_InitReal(&v, (double)map);
  list->Add(&v);
  list->Mark(list->m_size - 1, DS_MARK_MAP);
}

void DsList_ClearLocked(int handle) {
  DsMutexScope lock;
  if (CDS_List* list = DsList_Get(handle)) list->Clear();
}
