// ds_stack and ds_queue: last-in first-out and first-in first-out lists of values.
#include <cstring>

#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"

namespace {
// Moves a slot's value out to a script and leaves the real 0 in the slot.
void TakeOut(RValue* slot, RValue* out) {
  const RValue taken = *slot;
  RValue_InitReal(slot, 0.0);
  RValue_FreeIfCounted(out);
  *out = taken;
  RValue_SetKindMarks(out, 0);
}
}  // namespace

// --- ds_stack ---------------------------------------------------------------------------------

CDS_Stack::~CDS_Stack() {
  DS_FreeValues(m_pSlots, m_capacity);
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Stack::Push(const RValue* value) {
  if (m_count >= m_capacity) {
    m_pSlots = DS_ReallocValues(m_pSlots, m_capacity, m_count + 16);
    m_capacity = m_count + 16;
  }
  DS_Assign(&m_pSlots[m_count], value, &m_pProxy, DS_KIND_STACK, this);
  ++m_count;
}

void CDS_Stack::Pop(RValue* out) {
  if (m_count <= 0) {
    RValue_SetUndefined(out);
    return;
  }
  --m_count;
  TakeOut(&m_pSlots[m_count], out);
}

void CDS_Stack::Clear() {
  DS_FreeValues(m_pSlots, m_capacity);
  m_pSlots = nullptr;
  m_count = m_capacity = 0;
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Stack::CopyFrom(const CDS_Stack* source) {
  if (source == this) return;
  RValue* copy = DS_AllocValues(source->m_capacity);
  DS_InheritProxy(&m_pProxy, source->m_pProxy, DS_KIND_STACK, this);
  for (int i = 0; i < source->m_capacity; ++i) {
    DS_CopyInit(&copy[i], &source->m_pSlots[i], &m_pProxy, DS_KIND_STACK, this);
  }
  DS_FreeValues(m_pSlots, m_capacity);
  m_pSlots = copy;
  m_capacity = source->m_capacity;
  m_count = source->m_count;
}

char* CDS_Stack::WriteText() const {
  CStream stream;
  stream.WriteInteger(103);
  stream.WriteInteger(m_count);
  for (int i = 0; i < m_count; ++i) WriteValue(&stream, &m_pSlots[i]);
  return DS_StreamText(&stream);
}

bool CDS_Stack::ReadText(const char* text, bool legacy) {
  CStream stream;
  int version;
  if (!DS_OpenText(&stream, text, 101, &version)) return false;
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
  m_pSlots = values;
  m_count = m_capacity = n;
  DS_AdoptCollectables(values, n, &m_pProxy, DS_KIND_STACK, this);
  return true;
}

// --- ds_queue ---------------------------------------------------------------------------------

CDS_Queue::~CDS_Queue() {
  DS_FreeValues(m_pSlots, m_capacity);
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Queue::Enqueue(const RValue* value) {
  if (m_tail >= m_capacity) {
    m_pSlots = DS_ReallocValues(m_pSlots, m_capacity, m_tail + 16);
    m_capacity = m_tail + 16;
  }
  DS_Assign(&m_pSlots[m_tail], value, &m_pProxy, DS_KIND_QUEUE, this);
  ++m_tail;
}

void CDS_Queue::Dequeue(RValue* out) {
  if (m_head >= m_tail) {
    RValue_SetUndefined(out);
    return;
  }
  TakeOut(&m_pSlots[m_head], out);
  ++m_head;
  if (m_head > 16 && m_head > m_tail / 2) {
    const int n = m_tail - m_head;
    std::memmove(m_pSlots, &m_pSlots[m_head], sizeof(RValue) * (size_t)n);
    // What the move left behind are copies: they become the real 0 without a release.
    for (int i = n; i < m_tail; ++i) RValue_InitReal(&m_pSlots[i], 0.0);
    m_tail = n;
    m_head = 0;
  }
}

void CDS_Queue::Clear() {
  DS_FreeValues(m_pSlots, m_capacity);
  m_pSlots = nullptr;
  m_head = m_tail = m_capacity = 0;
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Queue::CopyFrom(const CDS_Queue* source) {
  if (source == this) return;
  RValue* copy = DS_AllocValues(source->m_capacity);
  DS_InheritProxy(&m_pProxy, source->m_pProxy, DS_KIND_QUEUE, this);
  for (int i = 0; i < source->m_capacity; ++i) {
    DS_CopyInit(&copy[i], &source->m_pSlots[i], &m_pProxy, DS_KIND_QUEUE, this);
  }
  DS_FreeValues(m_pSlots, m_capacity);
  m_pSlots = copy;
  m_capacity = source->m_capacity;
  m_head = source->m_head;
  m_tail = source->m_tail;
}

char* CDS_Queue::WriteText() const {
  CStream stream;
  stream.WriteInteger(203);
  stream.WriteInteger(m_tail);
  stream.WriteInteger(m_head);
  stream.WriteInteger(m_capacity);
  for (int i = 0; i < m_capacity; ++i) WriteValue(&stream, &m_pSlots[i]);
  return DS_StreamText(&stream);
}

bool CDS_Queue::ReadText(const char* text, bool legacy) {
  CStream stream;
  int version;
  if (!DS_OpenText(&stream, text, 201, &version)) return false;
  DSValueReader reader(&stream, DsLayoutOf(version, legacy));
  const int32_t tail = reader.ReadInteger();
  const int32_t head = reader.ReadInteger();
  const int32_t n = reader.ReadInteger();
  // Head and tail must lie inside the slots the text brings.
  if (head < 0 || head > tail || tail > n || !reader.TakeCount(n)) return false;
  RValue* values = DS_AllocValues(n);
  for (int32_t i = 0; i < n; ++i) reader.Read(&values[i]);
  if (reader.Failed()) {
    DS_FreeValues(values, n);
    return false;
  }
  Clear();
  m_pSlots = values;
  m_capacity = n;
  m_head = head;
  m_tail = tail;
  DS_AdoptCollectables(values, n, &m_pProxy, DS_KIND_QUEUE, this);
  return true;
}
